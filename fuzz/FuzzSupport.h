#pragma once
// What the fuzz targets share: feeding an input to a parser as text or as a file, and the script driver.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace velmora::fuzz {

// Every parser refuses bad input with a reason and never throws or crashes; that is what is checked.
inline void CheckRefusal(bool ok, const std::string& error) {
  if (!ok && error.empty()) {
    std::fprintf(stderr, "a parser refused its input without saying why\n");
    std::abort();
  }
}

template <typename Record, typename Parse>
int FromText(const uint8_t* data, size_t size, Parse parse) {
  Record record{};
  std::string error;
  CheckRefusal(parse(std::string(reinterpret_cast<const char*>(data), size), record, error), error);
  return 0;
}

// One file per process, rewritten for every input.
inline const std::string& InputFile() {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("velmora-fuzz-" + std::to_string(::getpid()) + ".json"))
          .string();
  return path;
}

template <typename Record, typename Load>
int FromFile(const uint8_t* data, size_t size, Load load) {
  {
    std::ofstream out(InputFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Record record{};
  std::string error;
  CheckRefusal(load(InputFile(), record, error), error);
  return 0;
}

// A velmora-sim script run in-process on the real game, with runs kept short.
int RunSimScript(const uint8_t* data, size_t size);
// The input as the data folder's settings file over the shipped defaults, with no environment.
int LoadSettingsFile(const uint8_t* data, size_t size);

}  // namespace velmora::fuzz
