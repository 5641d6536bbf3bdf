#pragma once
// The simulator's realtime database: always the embedded tree in the run's data folder, reached by the
// remote-set and remote-get commands.
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/SimDriver.h"
#include "engine/services/LocalRealtimeDatabase.h"

namespace velmora::sim {

// Installs a fresh embedded tree in folder (the scene's facade reaches it through the service).
inline void UseLocalDatabase(const std::string& folder) {
  engine::RealtimeDatabase::Use(std::make_unique<engine::LocalRealtimeDatabase>(
      (folder.empty() ? std::string(".") : folder) + "/realtime.sqlite"));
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

inline engine::LocalRealtimeDatabase* SimDatabase(const std::string& command, std::string& error) {
  auto* local = dynamic_cast<engine::LocalRealtimeDatabase*>(&engine::RealtimeDatabase::Service());
  if (!local) error = command + ": the realtime database in use is not the embedded one";
  return local;
}

inline void AddOnlineToSim(SimDriver& driver) {
  driver.AddCommand("remote-set",
                    [](const std::vector<std::string>& args, const std::string& rest, std::string& error) {
                      if (args.size() < 2) {
                        error = "remote-set: usage: remote-set PATH JSON";
                        return false;
                      }
                      engine::DatabasePath path;
                      engine::LocalRealtimeDatabase* local = SimDatabase("remote-set", error);
                      if (!local) return false;
                      if (!ParseDatabasePath(args[0], path, error)) {
                        error = "remote-set: " + error;
                        return false;
                      }
                      if (!local->Set(path, SimDriver::RestAfter(rest, 1), error)) {
                        error = "remote-set: " + error;
                        return false;
                      }
                      return true;
                    });
  driver.AddCommand("remote-get",
                    [&driver](const std::vector<std::string>& args, const std::string&, std::string& error) {
                      if (!SimDriver::CheckArgCount(args, 1, 1, "remote-get PATH", error)) return false;
                      engine::DatabasePath path;
                      engine::LocalRealtimeDatabase* local = SimDatabase("remote-get", error);
                      if (!local) return false;
                      if (!ParseDatabasePath(args[0], path, error)) {
                        error = "remote-get: " + error;
                        return false;
                      }
                      driver.Out() << engine::ToCompactJson(local->Get(path)) << '\n';
                      return true;
                    });
}

}  // namespace velmora::sim
