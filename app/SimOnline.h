#pragma once
// The simulator's realtime database: the one the settings name, as the window uses it (the embedded
// tree in the run's data folder by default), reached by the remote-set and remote-get commands through
// the same backend the game talks to, so scripts meet the same rules as a player's game.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/SimDriver.h"
#include "engine/Settings.h"
#include "engine/services/LocalRealtimeDatabase.h"
#include "scene/GameData.h"

namespace velmora::sim {

// How long remote-get waits for a server's answer.
constexpr double kRemoteGetSeconds = 5.0;

// The database is opened on first use, from the settings of the run's data folder.
inline void UseConfiguredDatabase() {
  engine::RealtimeDatabase::Use(nullptr);
}

// The service in use; the settings are read first when nothing has read them yet (a script that
// prepares the tree before start), so the service is the one the game then plays against.
inline engine::IRealtimeDatabase& SimService() {
  if (!engine::Settings::Installed()) engine::Settings::LoadAtStart(DataFile("settings.json"));
  return engine::RealtimeDatabase::Service();
}

// "scores/sam" -> {"scores", "sam"}; "/" is the root. False when a key is not usable.
inline bool ParseDatabasePath(const std::string& text, engine::DatabasePath& out, std::string& error) {
  out.clear();
  if (text != "/") {
    size_t begin = 0;
    while (begin <= text.size()) {
      const size_t end = text.find('/', begin);
      out.push_back(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
      if (end == std::string::npos) break;
      begin = end + 1;
    }
  }
  if (!engine::RealtimeDatabase::IsValidPath(out)) {
    error = "'" + text + "' is not a database path (keys split by '/', none empty or holding . # $ [ ])";
    return false;
  }
  return true;
}

inline void AddOnlineToSim(SimDriver& driver) {
  driver.AddCommand("remote-set",
                    [](const std::vector<std::string>& args, const std::string& rest, std::string& error) {
                      if (args.size() < 2) {
                        error = "remote-set: usage: remote-set PATH JSON";
                        return false;
                      }
                      engine::DatabasePath path;
                      if (!ParseDatabasePath(args[0], path, error)) {
                        error = "remote-set: " + error;
                        return false;
                      }
                      const std::string json = SimDriver::RestAfter(rest, 1);
                      engine::Json value;
                      if (!engine::RealtimeDatabase::ParseOutsideJson(json, value, error)) {
                        error = "remote-set: " + error;
                        return false;
                      }
                      engine::IRealtimeDatabase& service = SimService();
                      // The embedded tree says at once why it wrote nothing; a server's refusal is
                      // game behaviour, in the log as the game would get it.
                      if (auto* local = dynamic_cast<engine::LocalRealtimeDatabase*>(&service)) {
                        if (!local->Set(path, json, error)) {
                          error = "remote-set: " + error;
                          return false;
                        }
                        return true;
                      }
                      service.SetRawJson(path, json);
                      return true;
                    });
  driver.AddCommand("remote-get",
                    [&driver](const std::vector<std::string>& args, const std::string&, std::string& error) {
                      if (!SimDriver::CheckArgCount(args, 1, 1, "remote-get PATH", error)) return false;
                      engine::DatabasePath path;
                      if (!ParseDatabasePath(args[0], path, error)) {
                        error = "remote-get: " + error;
                        return false;
                      }
                      engine::DataSnapshot snapshot;
                      if (!SimService().ReadNow(path, kRemoteGetSeconds, snapshot, error)) {
                        error = "remote-get: " + error;
                        return false;
                      }
                      driver.Out() << snapshot.GetRawJsonValue() << '\n';
                      return true;
                    });
}

}  // namespace velmora::sim
