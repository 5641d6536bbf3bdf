// velmora-artgen OUTDIR: draws every sprite of the game into OUTDIR/sprites with a manifest.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "PngWriter.h"
#include "SpriteCatalog.h"
#include "Style.h"

namespace {

std::string Number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora-artgen OUTDIR\n");
    return 2;
  }
  namespace fs = std::filesystem;
  fs::path dir = fs::path(argv[1]) / "sprites";
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "velmora-artgen: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
    return 1;
  }

  std::map<std::string, std::string> entries;  // sorted, so the manifest is byte-stable
  for (const artgen::SpriteDef& def : artgen::AllSprites()) {
    artgen::Canvas canvas(def.width, def.height);
    def.draw(canvas);
    std::string file = def.name + ".png";
    std::string error;
    if (!artgen::WritePng((dir / file).string(), def.width, def.height, canvas.ToRgba8(), error)) {
      std::fprintf(stderr, "velmora-artgen: %s\n", error.c_str());
      return 1;
    }
    std::ostringstream e;
    e << "{\"file\": \"" << file << "\", \"width\": " << def.width << ", \"height\": " << def.height
      << ", \"pivot\": [" << Number(def.pivot.x) << ", " << Number(def.pivot.y) << "]}";
    entries[def.name] = e.str();
  }

  std::ostringstream json;
  json << "{\n  \"pixelsPerUnit\": " << artgen::kPixelsPerUnit << ",\n  \"sprites\": {\n";
  size_t i = 0;
  for (const auto& [name, entry] : entries) {
    json << "    \"" << name << "\": " << entry << (++i < entries.size() ? ",\n" : "\n");
  }
  json << "  }\n}\n";
  std::ofstream out(dir / "manifest.json", std::ios::binary | std::ios::trunc);
  out << json.str();
  if (!out) {
    std::fprintf(stderr, "velmora-artgen: cannot write %s\n", (dir / "manifest.json").string().c_str());
    return 1;
  }
  return 0;
}
