// One fuzz target: the line of FuzzTargets.h named by VELMORA_FUZZ_NAME becomes the libFuzzer entry.
#include <stdlib.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/SimDriver.h"
#include "engine/Runtime.h"
#include "engine/Settings.h"
#include "engine/services/Analytics.h"
#include "fuzz/FuzzSupport.h"
#include "scene/GameData.h"

#define VELMORA_FUZZ_TEXT(name, Record, parse)                                \
  [[maybe_unused]] static int Fuzz_##name(const uint8_t* data, size_t size) { \
    return velmora::fuzz::FromText<Record>(data, size, parse);                \
  }
#define VELMORA_FUZZ_FILE(name, Record, load)                                 \
  [[maybe_unused]] static int Fuzz_##name(const uint8_t* data, size_t size) { \
    return velmora::fuzz::FromFile<Record>(data, size, load);                 \
  }
#define VELMORA_FUZZ_CUSTOM(name, function)                                   \
  [[maybe_unused]] static int Fuzz_##name(const uint8_t* data, size_t size) { \
    return function(data, size);                                              \
  }
#include "fuzz/FuzzTargets.h"

namespace velmora::fuzz {

int RunSimScript(const uint8_t* data, size_t size) {
  // A few seconds of game time per command: enough to reach every routine's end, short enough that an
  // input is a few milliseconds.
  constexpr int kFramesPerCommand = 300;
  // One data folder for the whole process and the realtime database in memory: an input then costs its
  // game time, not the making and syncing of files.
  static const std::string folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-fuzz-sim-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
  }();
  std::ostringstream out, err;
  std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
  sim::SimDriver driver(out, err, folder);
  driver.SetMaxFrames(kFramesPerCommand);
  driver.Run(script);
  // The events a run sent stay in the process-wide analytics record; one run's are no use to the next.
  engine::Analytics::Local().TakeEvents();
  return 0;
}

int LoadSettingsFile(const uint8_t* data, size_t size) {
  {
    std::ofstream out(InputFile(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const engine::SettingsLoad load =
      engine::LoadSettings(DataFile("settings.json"), InputFile(),
                           [](const std::string&) { return std::optional<std::string>(); });
  for (const std::string& error : load.errors) CheckRefusal(false, error);
  return 0;
}

}  // namespace velmora::fuzz

#define VELMORA_FUZZ_ENTRY2(name) Fuzz_##name
#define VELMORA_FUZZ_ENTRY(name) VELMORA_FUZZ_ENTRY2(name)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::RuntimeScope runtime;  // each input starts from nothing
  return VELMORA_FUZZ_ENTRY(VELMORA_FUZZ_NAME)(data, size);
}
