#pragma once
// The real game scene driven through the script driver, in-process, for tests that play it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/SimDriver.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "scene/HeadlessGame.h"

namespace velmora::test {

using engine::Json;

// One run of the real game scene through the script driver, in-process. The board is read through the
// dump's own members, without the interface list, which is slow to build once the level list exists.
class Session {
 public:
  // prelude: script lines before the start (a stored state, as prefs-set lines).
  explicit Session(const std::string& prelude = "") {
    engine::Debug::AddSink(&log_);
    // The free-race offer and the tutorial already behind the player, so nothing but the board takes the
    // taps (a prelude may store other keys after these).
    Run("prefs-set free_race_give_refs int 1\nprefs-set TutorialComplete int 1\n" + prelude + kStart);
  }
  static constexpr const char* kStart =
      "start\npress LoginLater\n";  // the first launch's login form, put off
  ~Session() { engine::Debug::RemoveSink(&log_); }

  void Run(const std::string& script) {
    std::istringstream in(script);
    ASSERT_EQ(driver_.Run(in), 0) << script << err_.str();
  }
  // Runs one line; false (with the driver's message) when the script refuses it.
  bool TryRun(const std::string& line, std::string& error) {
    std::istringstream in(line + "\n");
    err_.str("");
    if (driver_.Run(in) == 0) return true;
    error = err_.str();
    return false;
  }
  // What a board is, as far as the player and the counters are concerned: these dump members, the
  // bottles reduced to their slots and whether they are full.
  Json Board(const std::vector<std::string>& names = {"level", "levelState", "steps", "history", "filled",
                                                      "target", "locked", "selected", "bottles"}) const {
    Json out = Json::object();
    for (auto& [name, value] : Members()) {
      if (std::find(names.begin(), names.end(), name) == names.end()) continue;
      Json v = value();
      if (name == "bottles" && v.is_array()) {
        for (Json& b : v) b = Json::array({b["slots"], b["full"]});
      }
      out[name] = v;
    }
    return out;
  }
  velmora::sim::SimDriver& Driver() { return driver_; }
  static const std::vector<std::pair<std::string, std::function<Json()>>>& Members() {
    static const auto members = velmora::SimGameMembers();
    return members;
  }
  // Error lines logged since the last call.
  std::vector<std::string> TakeErrors() {
    std::vector<std::string> out = Errors();
    log_.Clear();
    return out;
  }
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const auto& [level, text] : log_.Lines()) {
      if (level == engine::LogLevel::Error) out.push_back(text);
    }
    return out;
  }
  static size_t Routines() {
    engine::Scene* scene = engine::SceneManager::Current();
    return scene ? scene->RunningRoutineCount() : 0;
  }

 private:
  engine::MemoryLogSink log_;
  std::ostringstream out_, err_;
  velmora::sim::SimDriver driver_{out_, err_};
};

// A script run through an in-process driver; every dump it printed, in order.
class ScriptedGame : public ::testing::Test {
 protected:
  std::vector<Json> Play(const std::string& script, int status = 0) {
    out.str("");
    std::istringstream in(script);
    EXPECT_EQ(driver.Run(in), status) << err.str();
    std::vector<Json> dumps;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) dumps.push_back(Json::parse(line));
    return dumps;
  }

  std::ostringstream out, err;
  velmora::sim::SimDriver driver{out, err};
};

}  // namespace velmora::test
