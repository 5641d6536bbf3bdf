// velmora-sim [--prefs FILE] [--script FILE] [--development]: replays a script on the headless backend.
//   --development  play as the development build (console shown, start-up coins); default: as a player's
//   build
#include <fstream>
#include <iostream>
#include <string>

#include "app/SimDriver.h"
#include "engine/Runtime.h"
#include "scene/SimGame.h"
#include "scene/StartupCheck.h"

namespace {

constexpr const char* kUsage = "usage: velmora-sim [--prefs FILE] [--script FILE] [--development]";

int Fail(const std::string& message) {
  std::cerr << "velmora-sim: " << message << "\n" << kUsage << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  engine::RuntimeScope runtime;
  std::string prefsFile;
  std::string scriptFile;
  bool havePrefs = false;
  bool haveScript = false;
  bool development = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      std::cerr << kUsage << "\n";
      return 0;
    }
    if (option == "--development") {
      development = true;
      continue;
    }
    if (option != "--prefs" && option != "--script") return Fail("unknown option '" + option + "'");
    bool& seen = option == "--prefs" ? havePrefs : haveScript;
    if (seen) return Fail(option + " given twice");
    if (i + 1 >= argc) return Fail(option + " needs a file name");
    seen = true;
    (option == "--prefs" ? prefsFile : scriptFile) = argv[++i];
  }

  std::ifstream scriptStream;
  if (haveScript) {
    scriptStream.open(scriptFile);
    if (!scriptStream) {
      std::cerr << "velmora-sim: cannot open script '" << scriptFile << "'\n";
      return 2;
    }
  }

  // The game's data files are read before anything runs: a broken one stops the run with its message.
  std::string dataError;
  if (!velmora::CheckGameData(dataError)) {
    std::cerr << "velmora-sim: " << dataError << "\n";
    return 1;
  }

  velmora::sim::SimDriver driver(std::cout, std::cerr);
  velmora::SimSetDevelopmentBuild(development);
  if (havePrefs) {
    std::string error;
    if (!driver.OpenPrefs(prefsFile, error)) {
      std::cerr << "velmora-sim: " << error << "\n";
      return 2;
    }
  }
  return driver.Run(haveScript ? static_cast<std::istream&>(scriptStream) : std::cin);
}
