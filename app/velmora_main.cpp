// velmora [--data DIR] [--size WxH] [--frames N] [--screenshot FILE] [--autoplay]: the game in a window.
//   --data DIR         where the preferences (prefs.sqlite) and the local services' files live
//   --size WxH         the window's first size in screen points (540x960 unless given)
//   --autoplay         the solver plays level after level at a player's pace (a demo)
//   --frames N         run N fixed steps, one per presented frame, then exit (repeatable runs)
//   --screenshot FILE  write the last frame as a PNG when the game stops
#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/Jobs.h"
#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/Prefs.h"
#include "engine/Runtime.h"
#include "engine/SceneManager.h"
#include "engine/sdl/SdlBackend.h"
#include "engine/services/AdNetworks.h"
#include "engine/services/AdScreen.h"
#include "scene/AutoPlay.h"
#include "scene/Scenes.h"
#include "scene/StartupCheck.h"

#ifndef VELMORA_GENERATED_DIR
#define VELMORA_GENERATED_DIR "generated"
#endif
#ifndef VELMORA_ASSETS_DIR
#define VELMORA_ASSETS_DIR "assets"
#endif

namespace {

constexpr const char* kUsage =
    "usage: velmora [--data DIR] [--size WxH] [--frames N] [--screenshot FILE] [--autoplay]";

// "WxH" with both sides from 180 to 8192 points.
bool ParseSize(const std::string& text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto [wEnd, wErr] = std::from_chars(begin, begin + x, width);
  auto [hEnd, hErr] = std::from_chars(begin + x + 1, end, height);
  return wErr == std::errc() && hErr == std::errc() && wEnd == begin + x && hEnd == end && width >= 180 &&
         height >= 180 && width <= 8192 && height <= 8192;
}

int Fail(const std::string& message) {
  std::cerr << "velmora: " << message << "\n" << kUsage << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dataDir;
  std::string screenshot;
  int frames = -1;
  int width = 540, height = 960;
  bool autoplay = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help" || option == "-h") {
      std::cout << kUsage << "\n";
      return 0;
    }
    if (option == "--autoplay") {
      autoplay = true;
      continue;
    }
    if (option != "--data" && option != "--frames" && option != "--screenshot" && option != "--size") {
      return Fail("unknown option '" + option + "'");
    }
    if (i + 1 >= argc) return Fail(option + " needs a value");
    const std::string value = argv[++i];
    if (option == "--data") {
      dataDir = value;
    } else if (option == "--screenshot") {
      screenshot = value;
    } else if (option == "--size") {
      if (!ParseSize(value, width, height)) {
        return Fail("--size needs WIDTHxHEIGHT in points, each from 180 to 8192, not '" + value + "'");
      }
    } else {
      auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), frames);
      if (ec != std::errc() || end != value.data() + value.size() || frames < 0) {
        return Fail("--frames needs a whole number of steps, not '" + value + "'");
      }
    }
  }

  engine::StderrLogSink log;
  engine::Debug::AddSink(&log);
  // The sink outlives the runtime (declared after it below), which still logs while it ends.
  struct Unhook {
    engine::ILogSink* sink;
    ~Unhook() { engine::Debug::RemoveSink(sink); }
  } unhook{&log};

  if (dataDir.empty()) dataDir = engine::SdlBackend::PrefPath("Velmora", "Velmora");
  if (dataDir.empty()) dataDir = ".";
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) {
    std::cerr << "velmora: cannot make the data folder '" << dataDir << "': " << ec.message() << "\n";
    return 2;
  }
  engine::RuntimeScope runtime(
      {.dataFolder = dataDir, .prefsPath = (std::filesystem::path(dataDir) / "prefs.sqlite").string()});

  engine::SdlOptions options;
  options.width = width;
  options.height = height;
  options.spritesFolder = std::string(VELMORA_GENERATED_DIR) + "/sprites";
  options.soundsFolder = std::string(VELMORA_GENERATED_DIR) + "/sounds";
  options.fontFile = std::string(VELMORA_ASSETS_DIR) + "/fonts/DejaVuSans-Bold.ttf";
  int status = 0;
  // The solver's checks and hints run on a worker thread, away from the frame.
  engine::Jobs::Use(engine::MakeThreadJobRunner());
  {
    engine::SdlBackend backend(options);
    if (!backend.ok()) {
      status = 1;
    } else {
      // In the window a test advertisement waits on screen for the player.
      engine::AdScreen::SetInteractive(true);
      // A broken data file stops the game here, with the loader's message on the console and on screen,
      // rather than leaving the player a black window.
      std::string dataError;
      if (velmora::CheckGameData(dataError)) {
        velmora::RegisterScenes();
      } else {
        engine::Debug::LogError("velmora: " + dataError);
        status = 1;
        engine::SceneManager::Register(0, "DataError", [dataError](engine::Scene& scene) {
          velmora::BuildDataErrorScene(scene, dataError);
        });
      }
      engine::SceneManager::LoadNow(0);
      velmora::AutoPlay player(velmora::AutoPlay::DemoPace());
      // The demo's taps go in as the pointer would, before the frame that reads them.
      auto feed = [&] {
        engine::Vector2 tap;
        if (autoplay && player.BeforeFrame(tap)) {
          engine::Input::FeedPointer(tap, true);
          engine::Input::FeedPointer(tap, false);
        }
      };
      if (frames >= 0) {
        while (backend.stepsRun() < frames && (feed(), backend.StepFrame())) {
        }
      } else {
        while ((feed(), backend.Frame())) {
        }
      }
      if (!screenshot.empty() && !backend.SaveScreenshot(screenshot)) status = 1;
    }
    // The scene goes while the backend is still there: its teardown may play or write preferences.
    engine::SceneManager::Clear();
  }
  return status;
}
