#include "engine/Settings.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/Application.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/RuntimeParts.h"

namespace engine {

namespace {

// A settings file is one flat object; anything nested deeper than this is refused before it is built.
constexpr int kMaxSettingsNesting = 4;
constexpr float kMaxAdLoadSeconds = 60.0f;

enum class Kind {
  AdUnit,
  GameId,
  Flag,
  Seconds,
  Fraction,
  DatabaseServer,
  Password,
  MailAddress,
  DocumentDatabase
};

struct Field {
  const char* name;
  Kind kind;
  std::string Settings::*text = nullptr;
  bool Settings::*flag = nullptr;
  float Settings::*number = nullptr;
};

const std::vector<Field>& Fields() {
  static const std::vector<Field> fields = {
      {"adUnitBanner", Kind::AdUnit, &Settings::bannerAdUnit},
      {"adUnitInterstitial", Kind::AdUnit, &Settings::interstitialAdUnit},
      {"adUnitRewarded", Kind::AdUnit, &Settings::rewardedAdUnit},
      {"gameIdAndroid", Kind::GameId, &Settings::androidGameId},
      {"gameIdIos", Kind::GameId, &Settings::iosGameId},
      {"adTestMode", Kind::Flag, nullptr, &Settings::testMode},
      {"adLoadSeconds", Kind::Seconds, nullptr, nullptr, &Settings::adLoadSeconds},
      {"adFill", Kind::Fraction, nullptr, nullptr, &Settings::adFill},
      {"databaseServer", Kind::DatabaseServer, &Settings::databaseServer},
      {"databasePassword", Kind::Password, &Settings::databasePassword},
      {"feedbackAddress", Kind::MailAddress, &Settings::feedbackAddress},
      {"documentDatabase", Kind::DocumentDatabase, &Settings::documentDatabase},
  };
  return fields;
}

const char* FormOf(Kind kind) {
  switch (kind) {
    case Kind::AdUnit:
      return "a publisher id, \"/\" and ten digits";
    case Kind::GameId:
      return "seven digits";
    case Kind::Flag:
      return "true or false";
    case Kind::Seconds:
      return "a number of seconds from 0 to 60";
    case Kind::Fraction:
      return "a number from 0 to 1";
    case Kind::DatabaseServer:
      return "empty or \"redis://host:port\"";
    case Kind::Password:
      return "a string";
    case Kind::MailAddress:
      return "a mail address";
    case Kind::DocumentDatabase:
      return "empty or a \"mongodb://\" or \"mongodb+srv://\" connection string";
  }
  return "a value";
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsAlnum(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool AllDigits(const std::string& s, size_t count) {
  if (s.size() != count) return false;
  for (char c : s) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

bool HasControlOrBlank(const std::string& s) {
  for (unsigned char c : s) {
    if (c <= 0x20 || c == 0x7f) return true;
  }
  return false;
}

bool IsHostName(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  for (char c : host) {
    if (!IsAlnum(c) && c != '.' && c != '-') return false;
  }
  return host.front() != '.' && host.front() != '-';
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::ostringstream contents;
  contents << file.rdbuf();
  if (file.bad()) return false;
  text = contents.str();
  return true;
}

// Text from the environment in a setting's type: flags as true/false/1/0, numbers as decimal text.
bool FromEnvironment(const std::string& raw, Kind kind, Json& value) {
  switch (kind) {
    case Kind::Flag:
      if (raw == "true" || raw == "1") {
        value = true;
      } else if (raw == "false" || raw == "0") {
        value = false;
      } else {
        return false;
      }
      return true;
    case Kind::Seconds:
    case Kind::Fraction: {
      if (raw.empty() || HasControlOrBlank(raw)) return false;
      char* end = nullptr;
      const double d = std::strtod(raw.c_str(), &end);
      if (end != raw.c_str() + raw.size()) return false;
      value = d;
      return true;
    }
    default:
      value = raw;
      return true;
  }
}

// Takes `value` into `out` when it has the setting's form.
bool Apply(const Field& field, const Json& value, Settings& out) {
  if (field.flag) {
    if (!value.is_boolean()) return false;
    out.*field.flag = value.get<bool>();
    return true;
  }
  if (field.number) {
    if (!value.is_number()) return false;
    const double d = value.get<double>();
    const double max = field.kind == Kind::Seconds ? kMaxAdLoadSeconds : 1.0;
    if (!std::isfinite(d) || d < 0 || d > max) return false;
    out.*field.number = static_cast<float>(d);
    return true;
  }
  if (!value.is_string()) return false;
  const std::string text = value.get<std::string>();
  bool ok = false;
  switch (field.kind) {
    case Kind::AdUnit:
      ok = IsAdUnitId(text);
      break;
    case Kind::GameId:
      ok = IsGameId(text);
      break;
    case Kind::DatabaseServer:
      ok = IsDatabaseServer(text);
      break;
    case Kind::Password:
      ok = text.find('\0') == std::string::npos;
      break;
    case Kind::MailAddress:
      ok = IsMailAddress(text);
      break;
    case Kind::DocumentDatabase:
      ok = IsDocumentDatabase(text);
      break;
    default:
      break;
  }
  if (!ok) return false;
  out.*field.text = text;
  return true;
}

// How a value is named in a message: never for secrets, redacted for addresses that may carry one.
std::string Shown(const Field& field, const Json& value) {
  if (field.kind == Kind::Password) return "";
  std::string text = value.is_string() ? value.get<std::string>() : ToCompactJson(value);
  if (field.kind == Kind::DocumentDatabase || field.kind == Kind::DatabaseServer)
    text = RedactConnectionString(text);
  if (text.size() > 80) text = text.substr(0, 80) + "...";
  return " (got " + (value.is_string() ? ToCompactJson(Json(text)) : text) + ")";
}

void Invalidate(const Field& field, Settings& out) {
  out.invalid.insert(field.name);
  if (field.text) (out.*field.text).clear();
}

void Take(const Field& field, const Json& value, const std::string& source, SettingsLoad& load) {
  if (Apply(field, value, load.settings)) {
    load.settings.invalid.erase(field.name);
    return;
  }
  Invalidate(field, load.settings);
  load.errors.push_back(source + ": setting '" + field.name + "' must be " + FormOf(field.kind) +
                        Shown(field, value));
}

// One settings file. False when it cannot be used at all (its values are then not taken).
bool TakeFile(const std::string& path, bool required, SettingsLoad& load) {
  std::string text;
  if (!ReadFile(path, text)) {
    std::error_code ec;
    if (required || std::filesystem::exists(path, ec))
      load.errors.push_back(path + ": cannot read the settings file");
    return false;
  }
  Json root;
  std::string error;
  if (!ParseJson(text, root, error, kMaxSettingsNesting)) {
    load.errors.push_back(path + ": " + error);
    return false;
  }
  if (!root.is_object()) {
    load.errors.push_back(path + ": the settings must be one JSON object");
    return false;
  }
  for (auto it = root.begin(); it != root.end(); ++it) {
    const Field* field = nullptr;
    for (const Field& f : Fields()) {
      if (it.key() == f.name) field = &f;
    }
    if (!field) {
      load.warnings.push_back(path + ": unknown setting '" + it.key() + "' is ignored");
      continue;
    }
    Take(*field, it.value(), path, load);
  }
  return true;
}

Settings& Holder() {
  std::unique_ptr<Settings>& settings = detail::Parts().settings.value;
  if (!settings) settings = std::make_unique<Settings>(detail::UnconfiguredSettings());
  return *settings;
}

bool& IsInstalled() {
  return detail::Parts().settings.installed;
}

}  // namespace

Settings detail::UnconfiguredSettings() {
  Settings s;
  for (const Field& f : Fields()) Invalidate(f, s);
  return s;
}

bool IsAdUnitId(const std::string& text) {
  const size_t slash = text.find('/');
  if (slash == std::string::npos || slash == 0 || slash > 64) return false;
  for (size_t i = 0; i < slash; ++i) {
    const char c = text[i];
    if (!IsAlnum(c) && c != '-' && c != '_' && c != '.') return false;
  }
  return AllDigits(text.substr(slash + 1), 10);
}

bool IsGameId(const std::string& text) {
  return AllDigits(text, 7);
}

bool ParseDatabaseServer(const std::string& text, std::string& host, int& port) {
  const std::string scheme = "redis://";
  if (!StartsWith(text, scheme)) return false;
  const std::string rest = text.substr(scheme.size());
  size_t colon;
  std::string name;
  if (!rest.empty() && rest.front() == '[') {  // [IPv6]:port
    const size_t close = rest.find(']');
    if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':') return false;
    name = rest.substr(1, close - 1);
    if (name.empty()) return false;
    for (char c : name) {
      if (!IsDigit(c) && !(c >= 'a' && c <= 'f') && !(c >= 'A' && c <= 'F') && c != ':' && c != '.')
        return false;
    }
    colon = close + 1;
  } else {
    colon = rest.rfind(':');
    if (colon == std::string::npos) return false;
    name = rest.substr(0, colon);
    if (!IsHostName(name)) return false;
  }
  const std::string digits = rest.substr(colon + 1);
  if (digits.empty() || digits.size() > 5) return false;
  for (char c : digits) {
    if (!IsDigit(c)) return false;
  }
  const int value = std::atoi(digits.c_str());
  if (value < 1 || value > 65535) return false;
  host = name;
  port = value;
  return true;
}

bool IsDatabaseServer(const std::string& text) {
  if (text.empty()) return true;
  std::string host;
  int port = 0;
  return ParseDatabaseServer(text, host, port);
}

bool IsMailAddress(const std::string& text) {
  const size_t at = text.find('@');
  if (at == std::string::npos || at == 0 || text.find('@', at + 1) != std::string::npos || text.size() > 254)
    return false;
  for (size_t i = 0; i < at; ++i) {
    const char c = text[i];
    if (!IsAlnum(c) && c != '.' && c != '_' && c != '%' && c != '+' && c != '-') return false;
  }
  const std::string domain = text.substr(at + 1);
  const size_t dot = domain.rfind('.');
  if (!IsHostName(domain) || dot == std::string::npos || dot == 0 || domain.size() - dot - 1 < 2)
    return false;
  for (size_t i = dot + 1; i < domain.size(); ++i) {
    if (!IsAlnum(domain[i]) || IsDigit(domain[i])) return false;
  }
  return true;
}

bool IsDocumentDatabase(const std::string& text) {
  if (text.empty()) return true;
  if (HasControlOrBlank(text)) return false;
  for (const char* scheme : {"mongodb://", "mongodb+srv://"}) {
    const std::string s = scheme;
    if (StartsWith(text, s) && text.size() > s.size()) return true;
  }
  return false;
}

std::string RedactConnectionString(const std::string& text) {
  const size_t schemeEnd = text.find("://");
  if (schemeEnd == std::string::npos) return text.empty() ? text : "<redacted>";
  std::string out = text.substr(0, schemeEnd + 3);
  std::string rest = text.substr(schemeEnd + 3);
  const size_t query = rest.find('?');
  const bool hadQuery = query != std::string::npos;
  if (hadQuery) rest = rest.substr(0, query);
  const size_t at = rest.rfind('@');
  if (at != std::string::npos) rest = "<redacted>@" + rest.substr(at + 1);
  out += rest;
  if (hadQuery) out += "?<redacted>";
  return out;
}

std::string Settings::Describe() const {
  std::ostringstream out;
  bool first = true;
  for (const Field& f : Fields()) {
    out << (first ? "" : " ") << f.name << "=";
    first = false;
    if (!Valid(f.name)) {
      out << "(invalid)";
    } else if (f.flag) {
      out << (this->*f.flag ? "true" : "false");
    } else if (f.number) {
      out << this->*f.number;
    } else {
      const std::string& value = this->*f.text;
      if (f.kind == Kind::Password) {
        out << (value.empty() ? "(none)" : "(set)");
      } else if (value.empty()) {
        out << (f.kind == Kind::DatabaseServer || f.kind == Kind::DocumentDatabase ? "(embedded)"
                                                                                   : "(empty)");
      } else if (f.kind == Kind::DocumentDatabase || f.kind == Kind::DatabaseServer) {
        out << RedactConnectionString(value);
      } else {
        out << value;
      }
    }
  }
  return out.str();
}

const std::vector<std::string>& Settings::Names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const Field& f : Fields()) out.push_back(f.name);
    return out;
  }();
  return names;
}

std::string Settings::EnvName(const std::string& name) {
  std::string out = "VELMORA_";
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c >= 'A' && c <= 'Z') {
      if (i > 0) out += '_';
      out += c;
    } else {
      out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
  }
  return out;
}

const Settings& Settings::Current() {
  return Holder();
}

void Settings::Use(Settings settings) {
  Holder() = std::move(settings);
  IsInstalled() = true;
}

void Settings::Reset() {
  Settings s;
  for (const Field& f : Fields()) Invalidate(f, s);
  Holder() = std::move(s);
  IsInstalled() = false;
}

bool Settings::Installed() {
  return IsInstalled();
}

EnvLookup ProcessEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    if (const char* value = std::getenv(name.c_str())) return std::string(value);
    return std::nullopt;
  };
}

SettingsLoad LoadSettings(const std::string& defaultsFile, const std::string& overrideFile,
                          const EnvLookup& env) {
  SettingsLoad load;
  // Until the defaults file says otherwise every setting is unusable: no id is built in.
  for (const Field& f : Fields()) Invalidate(f, load.settings);
  TakeFile(defaultsFile, true, load);
  if (!overrideFile.empty()) TakeFile(overrideFile, false, load);
  if (env) {
    for (const Field& f : Fields()) {
      const std::string name = Settings::EnvName(f.name);
      std::optional<std::string> raw = env(name);
      if (!raw) continue;
      Json value;
      if (!FromEnvironment(*raw, f.kind, value)) value = *raw;
      Take(f, value, "environment " + name, load);
    }
  }
  // A setting no layer mentioned is as unusable as a wrong one, and says so.
  for (const Field& f : Fields()) {
    if (load.settings.Valid(f.name)) continue;
    bool reported = false;
    for (const std::string& e : load.errors) {
      if (e.find("'" + std::string(f.name) + "'") != std::string::npos) reported = true;
    }
    if (!reported)
      load.errors.push_back(std::string("settings: setting '") + f.name + "' is not set anywhere");
  }
  return load;
}

void Settings::LoadAtStart(const std::string& defaultsFile) {
  const std::string overrideFile =
      (std::filesystem::path(Application::dataPath()) / "settings.json").string();
  SettingsLoad load = LoadSettings(defaultsFile, overrideFile, ProcessEnvironment());
  for (const std::string& e : load.errors) Debug::LogError("Settings: " + e);
  for (const std::string& w : load.warnings) Debug::LogWarning("Settings: " + w);
  Debug::Log("Settings: " + load.settings.Describe());
  Use(std::move(load.settings));
}

}  // namespace engine
