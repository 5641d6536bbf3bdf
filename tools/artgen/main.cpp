// velmora-artgen OUTDIR: draws every sprite of the game into OUTDIR/sprites with a manifest.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "PngWriter.h"
#include "SpriteCatalog.h"
#include "Style.h"

namespace {

// Formats without trailing zeros, so 0.5 gives "0.5" and 0 gives "0", both valid JSON numbers.
std::string Number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// Outcome of one sprite: the manifest entry when its PNG was written, or the error text that stops
// the manifest.
struct Result {
  std::string entry;
  std::string error;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora-artgen OUTDIR\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(argv[1]) / "sprites";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "velmora-artgen: cannot create %s: %s\n", dir.string().c_str(),
                 ec.message().c_str());
    return 1;
  }

  std::vector<artgen::SpriteDef> defs = artgen::AllSprites();
  // Sorting fixes the manifest order, by text rather than number: symbol_10 comes before symbol_2.
  // It must happen before the workers start, because they pair defs and results by index.
  std::sort(defs.begin(), defs.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  std::vector<Result> results(defs.size());

  // Sprites are independent, so they are drawn side by side; each result lands in its own slot and the
  // output does not depend on the order the workers finish in.
  std::atomic<size_t> next{0};
  auto work = [&]() {
    // The atomic increment hands each index to one worker only. A worker stops once its index
    // passes the end, so an empty list ends at once.
    for (size_t i = next++; i < defs.size(); i = next++) {
      const artgen::SpriteDef& def = defs[i];
      artgen::Canvas canvas(def.width, def.height);
      def.draw(canvas);
      std::string file = def.name + ".png";
      if (!artgen::WritePng((dir / file).string(), def.width, def.height, canvas.ToRgba8(), results[i].error))
        continue;
      std::ostringstream e;
      e << "{\"file\": \"" << file << "\", \"width\": " << def.width << ", \"height\": " << def.height
        << ", \"pivot\": [" << Number(def.pivot.x) << ", " << Number(def.pivot.y) << "]}";
      results[i].entry = e.str();
    }
  };
  // hardware_concurrency may return 0 when the count is unknown; the clamp then gives one worker.
  // The upper limit also bounds how many canvases are in memory together.
  unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> pool;
  // Starts at 1 because the main thread is a worker too: 8 workers mean 7 extra threads.
  for (unsigned t = 1; t < workers; ++t) pool.emplace_back(work);
  work();
  // Results may be read only after the joins, which also keep the captured locals alive while
  // threads use them.
  for (std::thread& t : pool) t.join();

  std::ostringstream json;
  json << "{\n  \"pixelsPerUnit\": " << artgen::kPixelsPerUnit << ",\n  \"sprites\": {\n";
  for (size_t i = 0; i < defs.size(); ++i) {
    // The first failure in name order ends the run before the manifest is opened, leaving any
    // existing manifest untouched, though new PNGs may already be there.
    if (!results[i].error.empty()) {
      std::fprintf(stderr, "velmora-artgen: %s\n", results[i].error.c_str());
      return 1;
    }
    json << "    \"" << defs[i].name << "\": " << results[i].entry << (i + 1 < defs.size() ? ",\n" : "\n");
  }
  json << "  }\n}\n";
  // Binary mode keeps line endings the same on every platform.
  std::ofstream out(dir / "manifest.json", std::ios::binary | std::ios::trunc);
  out << json.str();
  if (!out) {
    std::fprintf(stderr, "velmora-artgen: cannot write %s\n", (dir / "manifest.json").string().c_str());
    return 1;
  }
  return 0;
}
