/*
 * Backend-independent part of the realtime database: it holds the one service in use, chooses the
 * default one, and routes references to it. A DatabaseReference carries only a path; its reads,
 * writes and listeners go through RealtimeDatabase::Service(), which opens a database on first
 * use. Backends answer through Complete or Fail on the shared read objects, where the first
 * outcome stands. The checks for keys, score records and shown names are static helpers that keep
 * no state.
 */
#include "engine/services/RealtimeDatabase.h"

#include <algorithm>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/RuntimeParts.h"
#include "engine/Settings.h"
#include "engine/services/LocalRealtimeDatabase.h"
#include "engine/services/RedisRealtimeDatabase.h"
#include "engine/services/ServiceRealtimeDatabase.h"

namespace engine {

namespace {

// Returns the owning pointer itself, not the service, so that Service can fill an empty slot and
// Use can replace a full one.
std::unique_ptr<IRealtimeDatabase>& Current() {
  return detail::Parts().realtime;
}

}  // namespace

// exists_ must stay declared before value_: it looks at the argument before the move empties it. A
// JSON null counts as no value.
DataSnapshot::DataSnapshot(Json value) : exists_(!value.is_null()), value_(std::move(value)) {}

std::string DataSnapshot::ValueText() const {
  if (!exists_) return "";
  // A string comes back without quotes here, while GetRawJsonValue keeps them as part of the JSON.
  if (value_.is_string()) return value_.get<std::string>();
  return ToCompactJson(value_);
}

std::vector<std::pair<std::string, std::string>> DataSnapshot::Children() const {
  std::vector<std::pair<std::string, std::string>> out;
  if (value_.is_object()) {
    for (auto it = value_.begin(); it != value_.end(); ++it)
      out.emplace_back(it.key(), ToCompactJson(it.value()));
    // The JSON object keeps insertion order, so the keys are sorted here. The order is by bytes,
    // not by number: "10" comes before "2".
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  } else if (value_.is_array()) {
    // Array elements keep their index order and are not sorted as text, so "10" follows "9" here.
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
  // A failed read counts as completed too, with an empty result, so callers wait for IsCompleted
  // and then ask IsFaulted.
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

bool IRealtimeDatabase::ReadNow(const DatabasePath&, double, DataSnapshot&, std::string& error) {
  error = "the realtime database in use cannot be read outside a frame";
  return false;
}

// The key is not checked here; a bad one shows up in IsValid or when something is written.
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
  // Checked before Service() is called, so a bad path does not open the default database.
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
  // OpenDefault ends with the embedded database when nothing else opens, so the pointer is set
  // before it is dereferenced.
  auto& current = Current();
  if (!current) current = OpenDefault();
  return *current;
}

void RealtimeDatabase::Use(std::unique_ptr<IRealtimeDatabase> service) {
  // Destroys the previous service, so a reference obtained earlier from Service() must not be used
  // after this.
  Current() = std::move(service);
}

std::unique_ptr<IRealtimeDatabase> RealtimeDatabase::OpenDefault() {
  // The settings have checked the address and logged any fault (an unusable one is empty).
  const Settings& settings = Settings::Current();
  if (!settings.databaseServer.empty() && settings.Valid("databaseServer")) {
    DatabaseAddress parsed;
    std::string error;
    // A bad address is logged and control falls through to the embedded database at the end.
    if (!ParseDatabaseAddress(settings.databaseServer, parsed, error)) {
      Debug::LogError("Realtime database: the database server is not usable (" + error +
                      "); the embedded database is used");
    } else if (parsed.kind == DatabaseAddress::Kind::Redis) {
      RedisAddress redis;
      redis.host = parsed.host;
      redis.port = parsed.port;
      redis.password = settings.databasePassword;
      // Null also falls through to the embedded database, which is what a build without hiredis
      // gets.
      if (std::unique_ptr<IRealtimeDatabase> backend = OpenRedisDatabase(redis)) {
        Debug::Log("Realtime database: " + RedactedAddress(redis));
        return backend;
      }
    } else if (std::unique_ptr<IRealtimeDatabase> backend = OpenServiceDatabase(parsed)) {
      Debug::Log("Realtime database: the online service at " + parsed.Url());
      return backend;
    }
  }
  const std::string folder = Application::dataPath();
  return std::make_unique<LocalRealtimeDatabase>((folder.empty() ? std::string(".") : folder) +
                                                 "/realtime.sqlite");
}

bool RealtimeDatabase::IsValidKey(const std::string& key) {
  if (key.empty() || key.size() > kMaxKeyBytes) return false;
  // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and taken for control characters.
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
  // True for an empty path, so the root is valid.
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

bool RealtimeDatabase::CheckScoreRecord(const Json& record, ScoreRecord& out, std::string& error) {
  if (!record.is_object()) {
    error = "a score record must be an object";
    return false;
  }
  auto name = record.find("userName");
  if (name == record.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
    error = "\"userName\" must be a text that is not empty";
    return false;
  }
  // Filled separately and moved to out only after every check has passed; a refused record leaves
  // out as it was.
  ScoreRecord checked;
  for (const char* member : {"steps", "passedLVLs"}) {
    auto it = record.find(member);
    // -1 stands for "not usable": a missing member, a text, 2.5 and 3000000000 all end in the same
    // error.
    int64_t number = -1;
    if (it != record.end()) {
      // Asked first because is_number_integer is true for unsigned numbers as well; the bound is
      // tested before the cast, as a value above the int64_t range would not survive it.
      if (it->is_number_unsigned()) {
        const uint64_t u = it->get<uint64_t>();
        if (u <= static_cast<uint64_t>(kMaxScoreNumber)) number = static_cast<int64_t>(u);
      } else if (it->is_number_integer()) {
        number = it->get<int64_t>();
      }
    }
    if (number < 0 || number > kMaxScoreNumber) {
      error =
          std::string("\"") + member + "\" must be an integer from 0 to " + std::to_string(kMaxScoreNumber);
      return false;
    }
    (std::string(member) == "steps" ? checked.steps : checked.passedLVLs) = number;
  }
  checked.userName = name->get<std::string>();
  out = std::move(checked);
  return true;
}

std::string RealtimeDatabase::ShownName(const std::string& name) {
  // A character is a lead byte and the continuation bytes after it, at most four bytes in all; any
  // other byte counts as a character of its own, so a cut name is never more than 256 bytes.
  size_t characters = 0;
  size_t length = 0;               // bytes of the current character
  size_t cut = std::string::npos;  // where the 64th character starts
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if ((c & 0xC0) == 0x80 && length > 0 && length < 4) {
      ++length;
      continue;
    }
    length = 1;
    ++characters;
    // A name of 64 characters is returned whole. At the 65th the first 63 are kept and the
    // three-byte ellipsis is added, at most 63 * 4 + 3 = 255 bytes.
    if (characters == kShownNameCharacters) cut = i;
    if (characters > kShownNameCharacters) return name.substr(0, cut) + "\xE2\x80\xA6";
  }
  return name;
}

void RealtimeDatabase::AppendMember(Json& object, std::string key, Json value) {
  // Anything that is not an object, null included, is replaced by an empty object.
  if (!object.is_object()) object = Json::object();
  auto& members = object.get_ref<Json::object_t&>();
  using Base = std::vector<Json::object_t::value_type, Json::object_t::allocator_type>;
  // Going through the vector base skips the key search of the ordered map, so building n members
  // takes linear time. A repeated key would be stored twice.
  static_cast<Base&>(members).emplace_back(std::move(key), std::move(value));
}

bool RealtimeDatabase::ParseOutsideJson(const std::string& text, Json& out, std::string& error) {
  return ParseJson(text, out, error, kMaxJsonDepth);
}

}  // namespace engine
