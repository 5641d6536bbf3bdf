#pragma once
// The analytics service: events with one named integer parameter.
#include <string>
#include <vector>

namespace engine {

class IAnalytics {
 public:
  virtual ~IAnalytics() = default;
  virtual void LogEvent(const std::string& name, const std::string& parameter, int value) = 0;
};

struct AnalyticsEvent {
  std::string name;
  std::string parameter;
  int value = 0;
  bool operator==(const AnalyticsEvent&) const = default;
};

// The embedded default: one JSON line per event in "analytics.jsonl" of the data folder, and the events
// kept in memory for whoever reads them (the simulator's dump, tests).
class LocalAnalytics : public IAnalytics {
 public:
  // Empty path: the data folder's "analytics.jsonl", resolved at each event.
  explicit LocalAnalytics(std::string path = "");
  void LogEvent(const std::string& name, const std::string& parameter, int value) override;
  std::vector<AnalyticsEvent> TakeEvents();
  const std::vector<AnalyticsEvent>& Events() const { return events_; }

 private:
  std::string path_;
  std::vector<AnalyticsEvent> events_;
  bool writeFailed_ = false;
};

class Analytics {
 public:
  // Never null: the embedded LocalAnalytics when no other service was set.
  static IAnalytics* Service();
  // Not owned; null goes back to the embedded default.
  static void SetService(IAnalytics* service);
  static LocalAnalytics& Local();
};

}  // namespace engine
