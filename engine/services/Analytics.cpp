/*
 * Records game events in memory and as JSON lines in a file, and chooses the analytics service
 * callers get. Service falls back to a LocalAnalytics held by the runtime and created on first
 * use.
 */
#include "engine/services/Analytics.h"

#include "engine/Application.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/RuntimeParts.h"
#include "engine/SafeFile.h"

namespace engine {

LocalAnalytics::LocalAnalytics(std::string path) : path_(std::move(path)) {}

void LocalAnalytics::LogEvent(const std::string& name, const std::string& parameter, int value) {
  events_.push_back({name, parameter, value});
  std::string path = path_;
  // A folder "data" gives "data/analytics.jsonl"; an empty one gives a file in the working
  // directory.
  if (path.empty()) {
    const std::string folder = Application::dataPath();
    path = folder.empty() ? "analytics.jsonl" : folder + "/analytics.jsonl";
  }
  Json line = Json::object();
  line["name"] = name;
  line[parameter] = value;
  std::string error;
  // The append stands first in the condition, so every event tries the file again after a failure;
  // only the warning is held back.
  if (!AppendToFile(path, ToCompactJson(line) + "\n", error) && !writeFailed_) {
    // Losing the file is not worth stopping the game for; say it once.
    writeFailed_ = true;
    Debug::LogWarning("Analytics: cannot write " + path + " (" + error + "), events are kept in memory only");
  }
}

std::vector<AnalyticsEvent> LocalAnalytics::TakeEvents() {
  std::vector<AnalyticsEvent> out;
  out.swap(events_);
  return out;
}

LocalAnalytics& Analytics::Local() {
  std::unique_ptr<LocalAnalytics>& local = detail::Parts().localAnalytics;
  if (!local) local = std::make_unique<LocalAnalytics>();
  return *local;
}

IAnalytics* Analytics::Service() {
  IAnalytics* service = detail::Parts().analytics;
  return service ? service : &Local();
}

void Analytics::SetService(IAnalytics* service) {
  detail::Parts().analytics = service;
}

}  // namespace engine
