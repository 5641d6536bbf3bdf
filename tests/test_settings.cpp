// Settings read at start: the shipped defaults, the data folder's file, the environment; forms, errors
// and what reaches the log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/Settings.h"

#ifndef VELMORA_SOURCE_DIR
#define VELMORA_SOURCE_DIR "."
#endif

namespace {

namespace fs = std::filesystem;
using engine::LoadSettings;
using engine::Settings;

const std::string kShipped = std::string(VELMORA_SOURCE_DIR) + "/assets/data/settings.json";

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velmora-settings-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  engine::EnvLookup Env() {
    return [this](const std::string& name) -> std::optional<std::string> {
      auto it = env.find(name);
      if (it == env.end()) return std::nullopt;
      return it->second;
    };
  }
  bool ErrorNames(const engine::SettingsLoad& load, const std::string& setting) {
    for (const std::string& e : load.errors) {
      if (e.find("'" + setting + "'") != std::string::npos) return true;
    }
    return false;
  }

  fs::path dir;
  std::map<std::string, std::string> env;
};

TEST_F(SettingsTest, ShippedDefaultsAreTestIdsAndTheEmbeddedDatabase) {
  engine::SettingsLoad load = LoadSettings(kShipped, "", nullptr);
  EXPECT_TRUE(load.errors.empty()) << load.errors.front();
  const Settings& s = load.settings;
  EXPECT_TRUE(s.invalid.empty());
  for (const std::string* unit : {&s.bannerAdUnit, &s.interstitialAdUnit, &s.rewardedAdUnit}) {
    EXPECT_TRUE(engine::IsAdUnitId(*unit)) << *unit;
    EXPECT_EQ(unit->rfind("test-", 0), 0u) << *unit;
  }
  EXPECT_TRUE(engine::IsGameId(s.androidGameId));
  EXPECT_TRUE(engine::IsGameId(s.iosGameId));
  EXPECT_TRUE(s.testMode);
  EXPECT_EQ(s.databaseServer, "");
  EXPECT_EQ(s.documentDatabase, "");
  EXPECT_TRUE(engine::IsMailAddress(s.feedbackAddress));
}

TEST(SettingsForms, EachCheckAcceptsItsFormOnly) {
  struct Case {
    bool (*check)(const std::string&);
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {engine::IsAdUnitId, "ca-app-pub-1234/0123456789", true},
      {engine::IsAdUnitId, "pub/012345678", false},    // nine digits
      {engine::IsAdUnitId, "pub/01234567890", false},  // eleven
      {engine::IsAdUnitId, "/0123456789", false},      // no publisher
      {engine::IsAdUnitId, "pub/12345/6789012", false},
      {engine::IsAdUnitId, "p b/0123456789", false},
      {engine::IsAdUnitId, "pub/01234567a9", false},
      {engine::IsGameId, "1234567", true},
      {engine::IsGameId, "123456", false},
      {engine::IsGameId, "12345678", false},
      {engine::IsGameId, "12345a7", false},
      {engine::IsGameId, "", false},
      {engine::IsDatabaseServer, "", true},
      {engine::IsDatabaseServer, "redis://127.0.0.1:6379", true},
      {engine::IsDatabaseServer, "redis://cache.example.org:1", true},
      {engine::IsDatabaseServer, "redis://[::1]:6380", true},
      {engine::IsDatabaseServer, "redis://host:0", false},
      {engine::IsDatabaseServer, "redis://host:65536", false},
      {engine::IsDatabaseServer, "redis://host", false},
      {engine::IsDatabaseServer, "redis://:secret@host:6379", false},
      {engine::IsDatabaseServer, "http://host:6379", false},
      {engine::IsDatabaseServer, "redis://host:6379/0", false},
      {engine::IsDatabaseServer, "https://scores.example.org", true},
      {engine::IsDatabaseServer, "https://scores.example.org:8443/", true},
      {engine::IsDatabaseServer, "https://[2001:db8::1]:443", true},
      {engine::IsDatabaseServer, "http://127.0.0.1:8080", true},
      {engine::IsDatabaseServer, "http://localhost", true},
      {engine::IsDatabaseServer, "http://scores.example.org", false},
      {engine::IsDatabaseServer, "https://user:pw@scores.example.org", false},
      {engine::IsDatabaseServer, "https://scores.example.org/v1?x=1", false},
      {engine::IsDatabaseServer, "https://", false},
      {engine::IsMailAddress, "feedback@velmora.example", true},
      {engine::IsMailAddress, "a.b+c@mail.example.org", true},
      {engine::IsMailAddress, "feedback", false},
      {engine::IsMailAddress, "a@b", false},
      {engine::IsMailAddress, "a@@b.org", false},
      {engine::IsMailAddress, "a?subject=x@b.org", false},
      {engine::IsMailAddress, "a@b.org&body=x", false},
      {engine::IsMailAddress, "a%0D%0ABcc%3Aevil%40attacker.com@example.com", false},  // header injection
      {engine::IsMailAddress, ".a@b.co", false},
      {engine::IsMailAddress, "a.@b.co", false},
      {engine::IsMailAddress, "a..b@b.co", false},
      {engine::IsMailAddress, "a@b..co", false},
      {engine::IsMailAddress, "a@-b.co", false},
      {engine::IsMailAddress, "a@b-.co", false},
      {engine::IsMailAddress, "a@.b.co", false},
      {engine::IsMailAddress, "a_b-c@mail-1.example.co", true},
      {engine::IsDocumentDatabase, "", true},
      {engine::IsDocumentDatabase, "mongodb://user:pw@db.example.org:27017/?tls=true", true},
      {engine::IsDocumentDatabase, "mongodb+srv://cluster.example.org", true},
      {engine::IsDocumentDatabase, "mongodb://", false},
      {engine::IsDocumentDatabase, "postgres://host/db", false},
      {engine::IsDocumentDatabase, "mongodb://host/ db", false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.check(c.text), c.ok) << c.text;
}

// Numbers from the environment in JSON's decimal form only: no hexadecimal, no "inf" or "nan".
TEST_F(SettingsTest, EnvironmentNumbersAreDecimalOnly) {
  const std::pair<std::string, bool> cases[] = {
      {"16", true},   {"0.5", true}, {"1e1", true}, {"0x10", false}, {"0X1p3", false}, {"inf", false},
      {"nan", false}, {"1.", false}, {".5", false}, {"+1", false},   {"010", false},   {" 5", false},
  };
  for (const auto& [text, ok] : cases) {
    SCOPED_TRACE(text);
    env["VELMORA_AD_LOAD_SECONDS"] = text;
    const engine::SettingsLoad load = LoadSettings(kShipped, "", Env());
    EXPECT_EQ(load.settings.Valid("adLoadSeconds"), ok);
    EXPECT_EQ(ErrorNames(load, "adLoadSeconds"), !ok);
  }
}

// However many unknown members a file holds: one warning that counts them and names the first few, in
// a parse that grows with their count, not its square.
TEST_F(SettingsTest, ManyUnknownMembersGiveOneWarning) {
  std::string text = "{";
  for (int i = 0; i < 200000; ++i) text += "\"k" + std::to_string(100000 + i) + "\": 1, ";
  text += "\"adFill\": 0.5}";
  const std::string file = Write("settings.json", text);
  const engine::SettingsLoad load = LoadSettings(kShipped, file, nullptr);
  ASSERT_EQ(load.warnings.size(), 1u);
  EXPECT_EQ(load.warnings[0],
            file + ": 200000 unknown settings are ignored: 'k100000', 'k100001', 'k100002', ...");
  EXPECT_FLOAT_EQ(load.settings.adFill, 0.5f);
}

TEST_F(SettingsTest, TheDataFolderFileAndThenTheEnvironmentReplaceTheDefaults) {
  const std::string over = Write("settings.json",
                                 R"({"adUnitBanner": "house/1111111111", "gameIdIos": "7654321",
                                     "adFill": 0.25, "databaseServer": "redis://127.0.0.1:7000"})");
  env["VELMORA_AD_UNIT_BANNER"] = "envpub/2222222222";
  env["VELMORA_AD_TEST_MODE"] = "false";
  env["VELMORA_AD_LOAD_SECONDS"] = "2.5";
  env["VELMORA_DATABASE_PASSWORD"] = "s3cret";
  engine::SettingsLoad load = LoadSettings(kShipped, over, Env());
  EXPECT_TRUE(load.errors.empty()) << load.errors.front();
  const Settings& s = load.settings;
  EXPECT_EQ(s.bannerAdUnit, "envpub/2222222222");                // environment over the file
  EXPECT_EQ(s.interstitialAdUnit, "test-publisher/0000000002");  // untouched default
  EXPECT_EQ(s.iosGameId, "7654321");
  EXPECT_FLOAT_EQ(s.adFill, 0.25f);
  EXPECT_EQ(s.databaseServer, "redis://127.0.0.1:7000");
  EXPECT_FALSE(s.testMode);
  EXPECT_FLOAT_EQ(s.adLoadSeconds, 2.5f);
  EXPECT_EQ(s.databasePassword, "s3cret");
  std::string host;
  int port = 0;
  ASSERT_TRUE(engine::ParseDatabaseServer(s.databaseServer, host, port));
  EXPECT_EQ(host, "127.0.0.1");
  EXPECT_EQ(port, 7000);
}

TEST_F(SettingsTest, AWrongValueIsAnErrorNamingTheSettingAndMakesItUnusable) {
  struct Case {
    const char* member;
    const char* json;
  };
  const Case cases[] = {
      {"adUnitRewarded", R"("pub/123")"},
      {"gameIdAndroid", R"(1234567)"},
      {"gameIdAndroid", R"("123456")"},
      {"adTestMode", R"("yes")"},
      {"adFill", R"(1.5)"},
      {"adLoadSeconds", R"(-1)"},
      {"databaseServer", R"("localhost")"},
      {"feedbackAddress", R"("nobody")"},
      {"documentDatabase", R"("ftp://x")"},
      {"adUnitBanner", R"(["a"])"},
  };
  for (const Case& c : cases) {
    const std::string over = Write("settings.json", std::string("{\"") + c.member + "\": " + c.json + "}");
    engine::SettingsLoad load = LoadSettings(kShipped, over, nullptr);
    EXPECT_TRUE(ErrorNames(load, c.member)) << c.member << " " << c.json;
    EXPECT_EQ(load.errors.size(), 1u) << c.member;
    EXPECT_FALSE(load.settings.Valid(c.member)) << c.member;
    // A wrong override is not quietly replaced by the shipped value.
    if (std::string(c.member) == "adUnitRewarded") {
      EXPECT_EQ(load.settings.rewardedAdUnit, "");
    }
    if (std::string(c.member) == "gameIdAndroid") {
      EXPECT_EQ(load.settings.androidGameId, "");
    }
    EXPECT_EQ(load.settings.invalid.size(), 1u) << c.member;
  }
  env["VELMORA_GAME_ID_IOS"] = "12-4567";
  engine::SettingsLoad load = LoadSettings(kShipped, "", Env());
  ASSERT_EQ(load.errors.size(), 1u);
  EXPECT_NE(load.errors[0].find("environment VELMORA_GAME_ID_IOS: setting 'gameIdIos' must be seven digits"),
            std::string::npos)
      << load.errors[0];
  EXPECT_FALSE(load.settings.Valid("gameIdIos"));
}

TEST_F(SettingsTest, BrokenOrMissingFilesAreReportedAndLoseNothingElse) {
  // No data folder file: nothing to report.
  EXPECT_TRUE(LoadSettings(kShipped, (dir / "absent.json").string(), nullptr).errors.empty());

  const std::string inputs[] = {"{\"adUnitBanner\": ", "[1, 2]",
                                std::string(5000, '[') + std::string(5000, ']'), "{\"x\": [[[[[1]]]]]}"};
  for (const std::string& text : inputs) {
    const std::string over = Write("settings.json", text);
    engine::SettingsLoad load = LoadSettings(kShipped, over, nullptr);
    ASSERT_EQ(load.errors.size(), 1u) << text.substr(0, 20);
    EXPECT_NE(load.errors[0].find(over), std::string::npos) << load.errors[0];
    EXPECT_TRUE(load.settings.invalid.empty());  // the defaults stand
    EXPECT_EQ(load.settings.bannerAdUnit, "test-publisher/0000000001");
  }
  // Without the shipped file every setting is unusable and each says so.
  engine::SettingsLoad none = LoadSettings((dir / "missing.json").string(), "", nullptr);
  EXPECT_EQ(none.settings.invalid.size(), Settings::Names().size());
  for (const std::string& name : Settings::Names()) EXPECT_TRUE(ErrorNames(none, name)) << name;
  EXPECT_EQ(none.settings.bannerAdUnit, "");

  const std::string typo = Write("typo.json", R"({"adUnitBaner": "pub/0123456789"})");
  engine::SettingsLoad load = LoadSettings(kShipped, typo, nullptr);
  EXPECT_TRUE(load.errors.empty());
  ASSERT_EQ(load.warnings.size(), 1u);
  EXPECT_NE(load.warnings[0].find("'adUnitBaner'"), std::string::npos);
}

TEST_F(SettingsTest, SecretsNeverReachTheLog) {
  const std::string password = "pa55-word-xyz";
  const std::string connection = "mongodb://quillet:hunter2-db@db.example.org:27017/?authSource=admin";
  const std::string dataFolder = engine::Application::dataPath();
  engine::Application::SetDataPath(dir.string());
  Write("settings.json", "{\"databasePassword\": \"" + password + "\", \"documentDatabase\": \"" +
                             connection + "\", \"databaseServer\": \"redis://:" + password + "@h:1\"}");
  setenv("VELMORA_DOCUMENT_DATABASE", "mongodb://u:hunter3-env@x.example.org/ bad", 1);
  engine::MemoryLogSink log;
  engine::Debug::AddSink(&log);
  Settings::LoadAtStart(kShipped);
  engine::Debug::RemoveSink(&log);
  unsetenv("VELMORA_DOCUMENT_DATABASE");
  engine::Application::SetDataPath(dataFolder);

  EXPECT_EQ(Settings::Current().databasePassword, password);
  EXPECT_TRUE(Settings::Installed());
  for (const auto& line : log.Lines()) {
    for (const char* secret : {"pa55-word-xyz", "hunter2-db", "hunter3-env", "authSource"}) {
      EXPECT_EQ(line.second.find(secret), std::string::npos) << line.second;
    }
  }
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "databasePassword=(set)"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'databaseServer'"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "'documentDatabase'"));
  EXPECT_EQ(engine::RedactConnectionString(connection), "mongodb://<redacted>");
}

TEST(SettingsNames, EnvironmentNamesFollowTheMembers) {
  EXPECT_EQ(Settings::EnvName("adUnitBanner"), "VELMORA_AD_UNIT_BANNER");
  EXPECT_EQ(Settings::EnvName("gameIdIos"), "VELMORA_GAME_ID_IOS");
  EXPECT_EQ(Settings::EnvName("documentDatabase"), "VELMORA_DOCUMENT_DATABASE");
  // Unconfigured, nothing can be used.
  Settings::Reset();
  EXPECT_FALSE(Settings::Installed());
  EXPECT_FALSE(Settings::Current().Valid("adUnitBanner"));
}

}  // namespace
