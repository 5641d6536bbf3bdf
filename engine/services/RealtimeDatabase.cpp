#include "engine/services/RealtimeDatabase.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/RuntimeParts.h"
#include "engine/Settings.h"
#include "engine/services/LocalRealtimeDatabase.h"
#include "engine/services/RedisRealtimeDatabase.h"

namespace engine {

namespace {

std::unique_ptr<IRealtimeDatabase>& Current() {
  return detail::Parts().realtime;
}

}  // namespace

DataSnapshot::DataSnapshot(Json value) : exists_(!value.is_null()), value_(std::move(value)) {}

std::string DataSnapshot::ValueText() const {
  if (!exists_) return "";
  if (value_.is_string()) return value_.get<std::string>();
  return ToCompactJson(value_);
}

std::vector<std::pair<std::string, std::string>> DataSnapshot::Children() const {
  std::vector<std::pair<std::string, std::string>> out;
  if (value_.is_object()) {
    for (auto it = value_.begin(); it != value_.end(); ++it)
      out.emplace_back(it.key(), ToCompactJson(it.value()));
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  } else if (value_.is_array()) {
    for (size_t i = 0; i < value_.size(); ++i) out.emplace_back(std::to_string(i), ToCompactJson(value_[i]));
  }
  return out;
}

std::string DataSnapshot::GetRawJsonValue() const {
  return exists_ ? ToCompactJson(value_) : "null";
}

void DatabaseRead::Complete(DataSnapshot result) {
  if (completed_) return;
  result_ = std::move(result);
  completed_ = true;
}

void DatabaseRead::Fail() {
  if (completed_) return;
  faulted_ = true;
  completed_ = true;
}

void LeaderboardRead::Complete(Leaderboard result) {
  if (completed_) return;
  result_ = std::move(result);
  completed_ = true;
}

void LeaderboardRead::Fail() {
  if (completed_) return;
  faulted_ = true;
  completed_ = true;
}

std::shared_ptr<LeaderboardRead> IRealtimeDatabase::ReadLeaderboard(int, const std::string&) {
  auto read = std::make_shared<LeaderboardRead>();
  read->Fail();
  return read;
}

DatabaseReference DatabaseReference::Child(const std::string& key) const {
  DatabasePath path = path_;
  path.push_back(key);
  return DatabaseReference(std::move(path));
}

bool DatabaseReference::IsValid() const {
  return RealtimeDatabase::IsValidPath(path_);
}

std::shared_ptr<DatabaseRead> DatabaseReference::GetValueAsync() const {
  return RealtimeDatabase::Service().Read(path_);
}

void DatabaseReference::SetRawJsonValueAsync(const std::string& json) const {
  if (!IsValid()) {
    Debug::LogError("Realtime database: \"" + RealtimeDatabase::PathText(path_) +
                    "\" is not a usable path; nothing written");
    return;
  }
  RealtimeDatabase::Service().SetRawJson(path_, json);
}

ListenerId DatabaseReference::AddValueChanged(ValueListener listener) const {
  return RealtimeDatabase::Service().AddValueListener(path_, std::move(listener));
}

void DatabaseReference::RemoveValueChanged(ListenerId id) const {
  RealtimeDatabase::Service().RemoveValueListener(id);
}

IRealtimeDatabase& RealtimeDatabase::Service() {
  auto& current = Current();
  if (!current) current = OpenDefault();
  return *current;
}

void RealtimeDatabase::Use(std::unique_ptr<IRealtimeDatabase> service) {
  Current() = std::move(service);
}

std::unique_ptr<IRealtimeDatabase> RealtimeDatabase::OpenDefault() {
  // The settings have checked the address and logged any fault (an unusable one is empty).
  const Settings& settings = Settings::Current();
  if (!settings.databaseServer.empty() && settings.Valid("databaseServer")) {
    RedisAddress parsed;
    std::string error;
    if (!ParseRedisAddress(settings.databaseServer, parsed, error)) {
      Debug::LogError("Realtime database: the database server is not usable (" + error +
                      "); the embedded database is used");
    } else {
      parsed.password = settings.databasePassword;
      if (std::unique_ptr<IRealtimeDatabase> redis = OpenRedisDatabase(parsed)) {
        Debug::Log("Realtime database: " + RedactedAddress(parsed));
        return redis;
      }
    }
  }
  const std::string folder = Application::dataPath();
  return std::make_unique<LocalRealtimeDatabase>((folder.empty() ? std::string(".") : folder) +
                                                 "/realtime.sqlite");
}

bool RealtimeDatabase::IsValidKey(const std::string& key) {
  if (key.empty() || key.size() > kMaxKeyBytes) return false;
  for (unsigned char c : key) {
    if (c < 0x20 || c == 0x7f) return false;
    switch (c) {
      case '/':
      case '.':
      case '#':
      case '$':
      case '[':
      case ']':
        return false;
      default:
        break;
    }
  }
  return true;
}

bool RealtimeDatabase::IsValidPath(const DatabasePath& path) {
  return std::all_of(path.begin(), path.end(), [](const std::string& key) { return IsValidKey(key); });
}

std::string RealtimeDatabase::PathText(const DatabasePath& path) {
  if (path.empty()) return "/";
  std::string out;
  for (const std::string& key : path) {
    if (!out.empty()) out += '/';
    out += key;
  }
  return out;
}

bool RealtimeDatabase::ParseOutsideJson(const std::string& text, Json& out, std::string& error) {
  return ParseJson(text, out, error, kMaxJsonDepth);
}

}  // namespace engine
