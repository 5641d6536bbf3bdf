#pragma once
// The values that tie the game to outside services: ad unit ids, ad network game ids, the test-mode
// flag and the test networks' behaviour, the database server and its password, the feedback address
// and the document-database connection string.
//
// They are read once at start from three layers, each replacing what the one before gave:
//   1. the defaults shipped with the game (assets/data/settings.json: test ids, embedded database),
//   2. "settings.json" in the data folder, when there is one,
//   3. environment variables (VELMORA_AD_UNIT_BANNER, ... see Settings::Names()).
// A value of the wrong form is an error naming the setting; the setting is then unusable (empty and
// marked invalid) rather than silently taken from a lower layer, so a mistyped id never shows the
// wrong game's ads. Secrets (the database password, the connection string) are never logged.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {

struct Settings {
  // First ad network: publisher id, "/", ten digits.
  std::string bannerAdUnit;
  std::string interstitialAdUnit;
  std::string rewardedAdUnit;
  // Second ad network: seven decimal digits.
  std::string androidGameId;
  std::string iosGameId;
  bool testMode = true;
  // The test-mode networks: seconds from a load request to a filled ad, and the share of requests that
  // fill (0 = never, 1 = always).
  float adLoadSeconds = 0.0f;
  float adFill = 1.0f;
  // Realtime database: "redis://host:port" (direct, trusted networks only), "https://host[:port]" (the
  // online service; "http://" on loopback); empty = the embedded local database.
  std::string databaseServer;
  std::string databasePassword;  // secret
  // Address of the feedback mail link.
  std::string feedbackAddress;
  // Document database: "mongodb://..." or "mongodb+srv://..."; empty = the embedded local one. Secret:
  // it may carry a password.
  std::string documentDatabase;

  // Names of the settings whose value had the wrong form.
  std::set<std::string> invalid;

  bool Valid(const std::string& name) const { return invalid.count(name) == 0; }
  // Every setting on one line, secrets redacted: "adUnitBanner=test-publisher/0000000001 ...
  // databasePassword=(set) documentDatabase=mongodb://<redacted>".
  std::string Describe() const;

  // The settings file's member names, in the order above.
  static const std::vector<std::string>& Names();
  // The environment variable of a setting: "adUnitBanner" -> "VELMORA_AD_UNIT_BANNER".
  static std::string EnvName(const std::string& name);

  // The settings read at start; before anything was installed, every setting is empty and invalid
  // (an unconfigured game shows no ads and uses only embedded services).
  static const Settings& Current();
  static void Use(Settings settings);
  static void Reset();  // back to the unconfigured state
  static bool Installed();

  // What a launch does: the three layers (the data folder's "settings.json", the process
  // environment), every error and warning logged, one redacted summary line, the result installed.
  static void LoadAtStart(const std::string& defaultsFile);
};

struct SettingsLoad {
  Settings settings;
  std::vector<std::string> errors;    // each names the setting or the file
  std::vector<std::string> warnings;  // unknown members
};

// Reads the environment variable `name`; nullopt when unset.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
EnvLookup ProcessEnvironment();

// The three layers. A missing defaults file is an error (every setting then unusable); a missing data
// folder file is normal; a data folder file that is broken JSON or not an object is an error naming it,
// and none of its values are taken.
SettingsLoad LoadSettings(const std::string& defaultsFile, const std::string& overrideFile,
                          const EnvLookup& env);

// The connection string for logs: its scheme only ("mongodb://<redacted>").
std::string RedactConnectionString(const std::string& text);

// The checks behind the loader, for the services that take a value from elsewhere.
bool IsAdUnitId(const std::string& text);
bool IsGameId(const std::string& text);
bool IsDatabaseServer(const std::string& text);  // "" or a database address (DatabaseAddress.h)
bool ParseDatabaseServer(const std::string& text, std::string& host, int& port);
bool IsMailAddress(const std::string& text);
bool IsDocumentDatabase(const std::string& text);  // "" or a mongodb connection string

}  // namespace engine
