/*
 * Turns a few external service values into one checked Settings object and holds it for the
 * process. A single table, Fields(), pairs each setting's name with its kind and its struct
 * member, and loading, reporting, naming and the reset state all walk that table. LoadSettings
 * starts with everything marked invalid, then passes the defaults file, the override file and the
 * environment through Take, where Apply checks the form and either stores the value or has the
 * setting invalidated. LoadAtStart logs what came out and installs it through Use; Current then
 * returns the held object, which is an unconfigured one until something is installed.
 */
#include "engine/Settings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "engine/Application.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/RuntimeParts.h"
#include "engine/SafeFile.h"
#include "engine/services/DatabaseAddress.h"

namespace engine {

namespace {

// A settings file is one flat object; anything nested deeper than this is refused before it is built.
constexpr int kMaxSettingsNesting = 4;
// Upper bound Apply sets for Kind::Seconds. FormOf spells the same limit out in its message, so
// the two have to change together.
constexpr float kMaxAdLoadSeconds = 60.0f;
// Unknown members named in the one warning about them.
constexpr size_t kUnknownNamed = 3;

// Selects the environment parsing, the form check and the wording of errors. A new text kind also
// needs a case in Apply, since its default branch refuses the value.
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

// One row of the settings table. Exactly one of the three member pointers is set in each row, and
// Apply, Invalidate and Describe use the non-null one to tell a row's type.
struct Field {
  const char* name;
  Kind kind;
  std::string Settings::*text = nullptr;
  bool Settings::*flag = nullptr;
  float Settings::*number = nullptr;
};

// The row order is the order of Names(), of the Describe line and of the reading of environment
// variables.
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

// Completes the sentence "setting '...' must be ..." in Take, so each text has to agree with the
// check Apply makes for that kind.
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
      return "empty, \"redis://host:port\", \"https://host[:port]\" or \"http://\" on a loopback host";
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

// When s is shorter than the prefix, compare sees only what s has and reports a difference, so no
// length test is needed.
bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

bool HasControlOrBlank(const std::string& s) {
  // Read as unsigned so that bytes of 0x80 and up, as in UTF-8 text, do not turn negative and
  // count as control characters where char is signed.
  for (unsigned char c : s) {
    if (c <= 0x20 || c == 0x7f) return true;
  }
  return false;
}

// "12", "0.5", "-1", "2.5e1": JSON's number form. strtod alone would also take "0x10", "inf" and "nan".
bool IsDecimalNumber(const std::string& s) {
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  const size_t digits = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  // At least one digit, and no leading zero before further digits: "0" and "0.5" pass, "-" and
  // "007" do not.
  if (i == digits || (s[digits] == '0' && i - digits > 1)) return false;
  if (i < s.size() && s[i] == '.') {
    // Steps over the point first, so that "5." is caught below by having no digit after it.
    const size_t fraction = ++i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    if (i == fraction) return false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t exponent = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    if (i == exponent) return false;
  }
  // Anything left over, such as the "s" of "10s", refuses the text, as does a length over 64
  // characters.
  return i == s.size() && s.size() <= 64;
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
      if (!IsDecimalNumber(raw)) return false;
      char* end = nullptr;
      const double d = std::strtod(raw.c_str(), &end);
      // strtod follows the C locale's decimal point; if it stops before the end of the text, the
      // value is refused rather than taken cut short.
      if (end != raw.c_str() + raw.size()) return false;
      value = d;
      return true;
    }
    default:
      // Text kinds go on unchecked; Apply tests their form as it does for values from a file.
      value = raw;
      return true;
  }
}

// Takes `value` into `out` when it has the setting's form.
bool Apply(const Field& field, const Json& value, Settings& out) {
  // Nothing in `out` changes unless the value passes, so a refusal leaves the cleanup to the
  // caller. A JSON string "true" is not accepted for a flag here; only FromEnvironment converts
  // text.
  if (field.flag) {
    if (!value.is_boolean()) return false;
    out.*field.flag = value.get<bool>();
    return true;
  }
  if (field.number) {
    if (!value.is_number()) return false;
    const double d = value.get<double>();
    const double max = field.kind == Kind::Seconds ? kMaxAdLoadSeconds : 1.0;
    // Catches an overflow too: "1e999" in the environment has a valid decimal form, but strtod
    // makes it infinite.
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
      // A password may be empty or hold anything except a zero byte.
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
  // A wrong address may carry a password anywhere in it, so no part of it is shown.
  if (field.kind == Kind::Password || field.kind == Kind::DocumentDatabase ||
      field.kind == Kind::DatabaseServer)
    return "";
  std::string text = value.is_string() ? value.get<std::string>() : ToCompactJson(value);
  // The cut comes before the quoting below, so a long string still ends with its closing quote: 80
  // bytes, "..." and then the quote.
  if (text.size() > 80) text = text.substr(0, 80) + "...";
  return " (got " + (value.is_string() ? ToCompactJson(Json(text)) : text) + ")";
}

// Only text is cleared. A flag or number keeps the value it had, so a reader has to ask Valid()
// before using one.
void Invalidate(const Field& field, Settings& out) {
  out.invalid.insert(field.name);
  if (field.text) (out.*field.text).clear();
}

// The latest layer to mention a setting decides its state. If a file gives adFill 0.5 and the
// environment gives 2, adFill ends up invalid; if the file gives 2 and the environment 0.5, it is
// valid, though the file's error stays in the list.
void Take(const Field& field, const Json& value, const std::string& source, SettingsLoad& load) {
  if (Apply(field, value, load.settings)) {
    load.settings.invalid.erase(field.name);
    return;
  }
  Invalidate(field, load.settings);
  load.errors.push_back(source + ": setting '" + field.name + "' must be " + FormOf(field.kind) +
                        Shown(field, value));
}

// The parser quotes the text it last read, which in a settings file may be a password: the position
// and the kind of fault are enough.
std::string WithoutLastRead(const std::string& error) {
  const std::string lead = "; last read: '";
  const size_t start = error.find(lead);
  if (start == std::string::npos) return error;
  // Searches from the end because the quoted text may itself contain these words. The part kept
  // after it starts at the semicolon, so the result reads "...; expected ..." without the quoted
  // piece.
  const size_t expected = error.rfind("'; expected ");
  return error.substr(0, start) + (expected != std::string::npos && expected >= start + lead.size()
                                       ? error.substr(expected + 1)
                                       : std::string());
}

// The values a log line must never show.
// The value as a whole, and for a connection string also the password inside it (a library may
// print it alone); where the password ends is guessed generously, to the last "@".
std::vector<std::string> SecretsOf(const Settings& settings) {
  std::vector<std::string> secrets = {settings.databasePassword, settings.documentDatabase};
  const std::string& uri = settings.documentDatabase;
  const size_t scheme = uri.find("://");
  const size_t at = uri.rfind('@');
  // Needs at least one character between "://" and the last "@"; otherwise the string has no user
  // part to take out.
  if (scheme != std::string::npos && at != std::string::npos && at > scheme + 3) {
    const std::string userInfo = uri.substr(scheme + 3, at - scheme - 3);
    secrets.push_back(userInfo);
    if (const size_t colon = userInfo.find(':'); colon != std::string::npos)
      secrets.push_back(userInfo.substr(colon + 1));
  }
  return secrets;
}

// One settings file. False when it cannot be used at all (its values are then not taken).
bool TakeFile(const std::string& path, bool required, SettingsLoad& load) {
  std::string text;
  std::string readError;
  if (!ReadRegularFile(path, text, readError)) {
    // A missing file in the data folder is normal; anything else standing there is named.
    if (required || FileKind(path) != "missing") load.errors.push_back(readError);
    return false;
  }
  if (const size_t zero = text.find('\0'); zero != std::string::npos) {
    load.errors.push_back(path + ": not a text file (a zero byte at byte " + std::to_string(zero + 1) + ")");
    return false;
  }
  Json root;
  std::string error;
  // ParseJson gets the nesting limit, so input that is too deep fails here like any other broken
  // JSON and none of the file's values are taken.
  if (!ParseJson(text, root, error, kMaxSettingsNesting)) {
    load.errors.push_back(path + ": " + WithoutLastRead(error));
    return false;
  }
  if (!root.is_object()) {
    load.errors.push_back(path + ": the settings must be one JSON object");
    return false;
  }
  std::vector<std::string> unknown;
  size_t unknownCount = 0;
  for (auto it = root.begin(); it != root.end(); ++it) {
    const Field* field = nullptr;
    for (const Field& f : Fields()) {
      if (it.key() == f.name) field = &f;
    }
    if (!field) {
      // Only the first few names are kept, while the count below goes on, so the warning can give
      // the true total.
      if (unknown.size() < kUnknownNamed) unknown.push_back(it.key());
      ++unknownCount;
      continue;
    }
    // A wrong value invalidates its own setting only; the loop goes on, and the file still counts
    // as used.
    Take(*field, it.value(), path, load);
  }
  if (unknownCount > 0) {
    // One line however many there are; the log cuts and escapes what the names hold.
    std::string names;
    // With five unknown members a to e, the list reads "'a', 'b', 'c', ...".
    for (const std::string& name : unknown) names += (names.empty() ? "'" : ", '") + name.substr(0, 64) + "'";
    if (unknownCount > unknown.size()) names += ", ...";
    load.warnings.push_back(path + ": " +
                            (unknownCount == 1
                                 ? "unknown setting " + names + " is ignored"
                                 : std::to_string(unknownCount) + " unknown settings are ignored: " + names));
  }
  return true;
}

// Creates the unconfigured settings on first access, so Current() has an object to return even
// before Use.
Settings& Holder() {
  std::unique_ptr<Settings>& settings = detail::Parts().settings.value;
  if (!settings) settings = std::make_unique<Settings>(detail::UnconfiguredSettings());
  return *settings;
}

// Kept apart from the pointer in Holder, because that one is also filled by a mere read, which
// must not count as an installation.
bool& IsInstalled() {
  return detail::Parts().settings.installed;
}

}  // namespace

// Text settings come out empty, while flags and numbers keep the defaults from the struct, such as
// testMode true; all are marked invalid.
Settings detail::UnconfiguredSettings() {
  Settings s;
  for (const Field& f : Fields()) Invalidate(f, s);
  return s;
}

// The publisher part has 1 to 64 letters, digits, "-", "_" or "."; the rest must be exactly ten
// digits, so a second "/" is refused as well.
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

// On failure host and port are left as they were, and the parser's error text is dropped.
bool ParseDatabaseServer(const std::string& text, std::string& host, int& port) {
  DatabaseAddress address;
  std::string error;
  if (!ParseDatabaseAddress(text, address, error)) return false;
  host = address.host;
  port = address.port;
  return true;
}

bool IsDatabaseServer(const std::string& text) {
  if (text.empty()) return true;
  std::string host;
  int port = 0;
  return ParseDatabaseServer(text, host, port);
}

bool IsMailAddress(const std::string& text) {
  // local@domain: the local part dot-separated runs of letters, digits and "_ + -" (no percent-escapes,
  // no leading, trailing or doubled dot); the domain dot-separated labels of letters, digits and inner
  // hyphens, ending in a top-level name of at least two letters.
  const size_t at = text.find('@');
  if (at == std::string::npos || at == 0 || at > 64 || text.find('@', at + 1) != std::string::npos ||
      text.size() > 254)
    return false;
  // Ruling out empty parts and leading, trailing or doubled dots also guarantees that each label
  // in the loop below has a character, which its front() and back() calls depend on.
  auto dotted = [](const std::string& part, auto allowed) {
    if (part.empty() || part.front() == '.' || part.back() == '.' || part.find("..") != std::string::npos)
      return false;
    for (const char c : part) {
      if (c != '.' && !allowed(c)) return false;
    }
    return true;
  };
  const std::string local = text.substr(0, at);
  if (!dotted(local, [](char c) { return IsAlnum(c) || c == '_' || c == '+' || c == '-'; })) return false;
  const std::string domain = text.substr(at + 1);
  if (domain.size() > 253 || !dotted(domain, [](char c) { return IsAlnum(c) || c == '-'; })) return false;
  size_t start = 0;
  for (;;) {
    // Without a further dot find returns npos, which min turns into the end of the domain. For
    // "ab.cd" the labels are 0 to 2 and 3 to 5, and the second, ending at the size, is checked as
    // the top-level name.
    const size_t end = std::min(domain.find('.', start), domain.size());
    const std::string label = domain.substr(start, end - start);
    if (label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    if (end == domain.size()) {
      // The top-level name: letters only, at least two, and there must be a name before it.
      if (start == 0 || label.size() < 2) return false;
      for (const char c : label) {
        if (!IsAlnum(c) || IsDigit(c)) return false;
      }
      return true;
    }
    start = end + 1;
  }
}

// Checks only the scheme, that something follows it and that no blank or control character occurs;
// hosts and options are not examined.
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
  // Only the scheme: where a password ends cannot be told without trusting the very text that hides it.
  const size_t schemeEnd = text.find("://");
  if (text.empty()) return text;
  // A "://" missing or further in than 16 characters is not taken for the end of a scheme, so
  // nothing of the text is shown.
  if (schemeEnd == std::string::npos || schemeEnd > 16) return "<redacted>";
  return text.substr(0, schemeEnd + 3) + "<redacted>";
}

std::string Settings::Describe() const {
  std::ostringstream out;
  bool first = true;
  for (const Field& f : Fields()) {
    out << (first ? "" : " ") << f.name << "=";
    first = false;
    // Tested before the value, since an invalidated text is empty and would otherwise read as
    // "(embedded)" or "(empty)".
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
      } else if (f.kind == Kind::DocumentDatabase) {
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

// Each capital after the first character gets an underscore before it, so "gameIdIos" becomes
// "VELMORA_GAME_ID_IOS". Digits pass through unchanged.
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

// The secrets are gathered first, because the move on the next line empties the parameter.
// Assigning into the held object means a reference from an earlier Current() shows the new values.
void Settings::Use(Settings settings) {
  SetLogSecrets("settings", SecretsOf(settings));
  Holder() = std::move(settings);
  IsInstalled() = true;
}

void Settings::Reset() {
  Settings s;
  for (const Field& f : Fields()) Invalidate(f, s);
  Holder() = std::move(s);
  SetLogSecrets("settings", {});
  IsInstalled() = false;
}

bool Settings::Installed() {
  return IsInstalled();
}

EnvLookup ProcessEnvironment() {
  return [](const std::string& name) -> std::optional<std::string> {
    // A variable that is set but empty comes back as an empty string, not nullopt, so it still
    // counts as a layer: it selects the embedded database for databaseServer but makes an ad unit
    // id invalid.
    if (const char* value = std::getenv(name.c_str())) return std::string(value);
    return std::nullopt;
  };
}

SettingsLoad LoadSettings(const std::string& defaultsFile, const std::string& overrideFile,
                          const EnvLookup& env) {
  SettingsLoad load;
  // Until the defaults file says otherwise every setting is unusable: no id is built in.
  for (const Field& f : Fields()) Invalidate(f, load.settings);
  // The result can be ignored: a file that fails has added its error, and the settings stay as the
  // layers before left them.
  TakeFile(defaultsFile, true, load);
  if (!overrideFile.empty()) TakeFile(overrideFile, false, load);
  // An empty function skips the environment layer altogether.
  if (env) {
    for (const Field& f : Fields()) {
      const std::string name = Settings::EnvName(f.name);
      std::optional<std::string> raw = env(name);
      if (!raw) continue;
      Json value;
      // Text that does not parse is passed on as a string, which Apply refuses for a flag or
      // number, so Take reports it with the original text: VELMORA_AD_FILL=high gives (got
      // "high").
      if (!FromEnvironment(*raw, f.kind, value)) value = *raw;
      Take(f, value, "environment " + name, load);
    }
  }
  // A setting no layer mentioned is as unusable as a wrong one, and says so.
  for (const Field& f : Fields()) {
    if (load.settings.Valid(f.name)) continue;
    std::string quoted = "'";
    quoted.append(f.name).push_back('\'');
    bool reported = false;
    for (const std::string& e : load.errors) {
      // The quotes are part of the search, so a name matches only as a whole, in the form Take
      // writes it. A setting already reported as wrong is not reported again as missing.
      if (e.find(quoted) != std::string::npos) reported = true;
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
  // Registered before the first log line below, since the errors and the summary are written
  // before Use installs the settings and registers the same secrets again.
  SetLogSecrets("settings", SecretsOf(load.settings));
  for (const std::string& e : load.errors) Debug::LogError("Settings: " + e);
  for (const std::string& w : load.warnings) Debug::LogWarning("Settings: " + w);
  Debug::Log("Settings: " + load.settings.Describe());
  // Has to come last, as the move leaves load.settings unfit for Describe.
  Use(std::move(load.settings));
}

}  // namespace engine
