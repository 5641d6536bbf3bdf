/*
 * Registers the game's own commands and dump members with the driver. A handler checks its
 * arguments first and reports a bad line by filling `error` and returning false; the tap commands
 * then put a press on the headless backend and step one frame so the game can react to it. Board
 * positions come from the scene helpers, so scripts name bottles and not pixels. The engine's
 * members must be registered before this runs, because the game's members are placed by looking up
 * "sounds" and "ui" in the existing list.
 */
#pragma once
// The game's commands and dump members for the headless driver. Header-only so it builds inside the
// driver, which links the game.
#include "app/SimDriver.h"
#include "engine/FoundVector.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/services/DevConsole.h"
#include "engine/services/DocumentDatabase.h"
#include "scene/AutoPlay.h"
#include "scene/HeadlessGame.h"
#include "ui/TutorialPointer.h"

namespace velmora::sim {

inline void AddGameToSim(SimDriver& driver) {
  // Several drivers can be built in one process, so both settings are put back here, before the
  // new driver runs a command.
  SimResetAnalytics();
  SimSetDevelopmentBuild(false);
  driver.AddCommand("start",
                    [&driver](const std::vector<std::string>& args, const std::string&, std::string& error) {
                      if (!SimDriver::CheckArgCount(args, 0, 0, "start", error)) return false;
                      // The frame step is handed over as a callback, so the start code can run
                      // frames without knowing the driver.
                      return SimStart([&driver] { driver.Backend().Step(1); }, error);
                    });
  // A press where a player would put a finger, then one frame.
  auto tapAt = [&driver](engine::Vector2 screen) {
    driver.Backend().TapScreen(screen);
    driver.Backend().Step(1);
  };
  // tapAt is captured by copy because the local is gone once this function returns; the driver it
  // refers to owns the handlers and outlives them.
  driver.AddCommand("tap-bottle",
                    [tapAt](const std::vector<std::string>& args, const std::string&, std::string& error) {
                      int index = 0;
                      if (!SimDriver::CheckArgCount(args, 1, 1, "tap-bottle", error)) return false;
                      if (!SimDriver::ParseInt(args[0], index)) {
                        error = "tap-bottle: " + SimDriver::Echo(args[0]) + " is not a bottle index";
                        return false;
                      }
                      engine::Vector2 screen;
                      // A refused index leaves its reason in `error`, and no press or frame
                      // happens.
                      if (!SimBottleScreenPoint(index, screen, error)) return false;
                      tapAt(screen);
                      return true;
                    });
  driver.AddCommand("tap-world",
                    [&driver](const std::vector<std::string>& args, const std::string&, std::string& error) {
                      float x = 0, y = 0;
                      if (!SimDriver::CheckArgCount(args, 2, 2, "tap-world", error)) return false;
                      if (!SimDriver::ParseFloat(args[0], x) || !SimDriver::ParseFloat(args[1], y)) {
                        error = "tap-world: expected two numbers, got " + SimDriver::Echo(args[0]) + " " +
                                SimDriver::Echo(args[1]);
                        return false;
                      }
                      // World coordinates mean nothing without a scene, so this is reported as a
                      // script error before the backend is touched.
                      if (!engine::SceneManager::Current()) {
                        error = "tap-world: no scene is loaded";
                        return false;
                      }
                      driver.Backend().TapWorld({x, y});
                      driver.Backend().Step(1);
                      return true;
                    });
  driver.AddCommand("tap-empty",
                    [tapAt](const std::vector<std::string>& args, const std::string&, std::string& error) {
                      if (!SimDriver::CheckArgCount(args, 0, 0, "tap-empty", error)) return false;
                      engine::Vector2 screen;
                      if (!SimEmptyScreenPoint(screen, error)) return false;
                      tapAt(screen);
                      return true;
                    });
  // The developer console's own registry, as a player would type into it; its replies go to the dump.
  driver.AddCommand("console",
                    [](const std::vector<std::string>& args, const std::string& rest, std::string& error) {
                      if (args.empty()) {
                        error = "console: expected a console line, for example 'console level 12'";
                        return false;
                      }
                      // The untouched text is passed on, not the split words, so "console level
                      // 12" executes "level 12" with its spacing kept. What the console answers
                      // does not decide whether the script goes on.
                      engine::DevConsole::Main().Execute(rest);
                      return true;
                    });
  driver.AddCommand("docs-set",
                    [](const std::vector<std::string>& args, const std::string& rest, std::string& error) {
                      // There is no upper limit, because blanks inside the JSON split it into more
                      // words.
                      if (args.size() < 2) {
                        error = "docs-set: expected COLLECTION JSON-ARRAY";
                        return false;
                      }
                      engine::Json documents;
                      std::string why;
                      // Skips the collection name only: "scores [1, 2]" parses "[1, 2]".
                      if (!engine::ParseJson(SimDriver::RestAfter(rest, 1), documents, why,
                                             engine::LocalDocumentClient::MAX_DEPTH)) {
                        error = "docs-set: " + why;
                        return false;
                      }
                      if (!engine::LocalDocumentClient().SetCollection(args[0], documents, why)) {
                        error = "docs-set: " + why;
                        return false;
                      }
                      return true;
                    });
  // Throws away replies that were waiting before this driver, so its first dump does not show
  // them.
  engine::DevConsole::Main().TakeReplies();
  driver.AddDumpMember("console", [] {
    // Returning before TakeReplies leaves the replies queued for the first dump that has a scene.
    if (!engine::SceneManager::Current()) return engine::Json(engine::Json::value_t::discarded);
    return engine::Json(engine::DevConsole::Main().TakeReplies());
  });
  // Where the tutorial's pointer is on show: [x, y] in world units, null when none is.
  driver.AddDumpMember("tutorialPointer", [] {
    engine::Scene* scene = engine::SceneManager::Current();
    if (!scene) return engine::Json(engine::Json::value_t::discarded);
    for (TutorialPointer* pointer : scene->FindObjectsOfType<TutorialPointer>()) {
      const engine::Vector3 p = pointer->transform().position();
      return engine::Json::array({p.x, p.y});
    }
    // A null value is printed, unlike the discarded one above, so "no pointer" and "no scene" look
    // different in the dump.
    return engine::Json();
  });
  // The current level played to its end by the solver, tap by tap; a board that cannot be won stops it.
  driver.AddCommand("solve", [&driver](const std::vector<std::string>& args, const std::string&,
                                       std::string& error) {
    if (!SimDriver::CheckArgCount(args, 0, 0, "solve", error)) return false;
    engine::Vector2 probe;
    // Bottle 0 only serves to test that a board exists; the point is unused and the helper's error
    // is replaced by one that names the remedy.
    if (!SimBottleScreenPoint(0, probe, error)) {
      error = "solve: no board (run start first)";
      return false;
    }
    constexpr int kFrameLimit = 60 * 60 * 20;  // twenty minutes of play
    AutoPlay::Options pace;
    pace.putOffPanels = true;   // a fresh install's login form would otherwise keep the board from the taps
    pace.coveredPatience = 30;  // the free race's closing hint holds the board for a few seconds
    AutoPlay play(pace);
    for (int frame = 0; frame < kFrameLimit && !play.Finished(); ++frame) {
      engine::Vector2 tap;
      // A false answer means no tap this time, but the frame still runs so animations and panels
      // can move on.
      if (play.BeforeFrame(tap)) driver.Backend().TapScreen(tap);
      driver.Backend().Step(1);
    }
    return true;
  });
  // Both anchors keep the order of the list: members a, analytics, b come out as frame, time, a,
  // b, ui, analytics, sounds.
  for (auto& [name, value] : SimGameMembers()) {
    driver.AddDumpMember(name, value, name == "analytics" || name == "alerts" ? "sounds" : "ui");
  }
}

}  // namespace velmora::sim
