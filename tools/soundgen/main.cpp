// velmora-soundgen OUTDIR: synthesizes the game's clips into OUTDIR/sounds.
#include <cstdio>
#include <filesystem>

#include "Synth.h"
#include "WavWriter.h"

// Returns 2 for a wrong argument count, 1 when the directory or a clip cannot be written, and 0
// once every clip is on disk.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora-soundgen OUTDIR\n");
    return 2;
  }
  namespace fs = std::filesystem;
  fs::path dir = fs::path(argv[1]) / "sounds";
  std::error_code ec;
  // Makes missing parents too, and a directory that already exists is no error, so the tool can be
  // run again over its own output.
  fs::create_directories(dir, ec);
  if (ec) {
    std::fprintf(stderr, "velmora-soundgen: cannot create %s: %s\n", dir.string().c_str(),
                 ec.message().c_str());
    return 1;
  }
  struct Clip {
    const char* name;
    std::vector<float> samples;
  };
  const Clip clips[] = {
      {"select", soundgen::SelectClick()},
      {"land", soundgen::LandThud()},
      {"hammer1", soundgen::HammerStrike(620.0f, 3)},
      {"hammer2", soundgen::HammerStrike(840.0f, 5)},
      {"win", soundgen::WinArpeggio()},
      {"refuse", soundgen::RefuseBuzz()},
  };
  // The name becomes the file's stem, so "land" goes to sounds/land.wav. The first failure ends
  // the run and leaves the clips written before it in place.
  for (const Clip& clip : clips) {
    std::string error;
    if (!soundgen::WriteWav((dir / (std::string(clip.name) + ".wav")).string(), clip.samples, error)) {
      std::fprintf(stderr, "velmora-soundgen: %s\n", error.c_str());
      return 1;
    }
  }
  return 0;
}
