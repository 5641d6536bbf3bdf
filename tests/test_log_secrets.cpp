// What every log line may carry: no secret setting in any form, whoever printed it, and no raw
// terminal control or endless value.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/Settings.h"
#include "engine/services/DocumentDatabase.h"

#ifndef VELMORA_SOURCE_DIR
#define VELMORA_SOURCE_DIR "."
#endif

namespace {

namespace fs = std::filesystem;
using engine::Debug;
using engine::LogLevel;
using engine::Settings;

const std::string kShipped = std::string(VELMORA_SOURCE_DIR) + "/assets/data/settings.json";
const std::string kPassword = "Hunter2\"Se%cret";
const std::string kDocuments = "mongodb://admin:MongoPw9?#x@db.example.org/";

class LogSecrets : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings s = Settings::Current();
    s.databasePassword = kPassword;
    s.documentDatabase = kDocuments;
    Settings::Use(s);
    Debug::AddSink(&log);
  }
  void TearDown() override { Debug::RemoveSink(&log); }
  // No line holds any piece of the secrets that a reader could use.
  void ExpectNoSecret() const {
    for (const auto& line : log.Lines()) {
      for (const char* piece : {"Hunter2", "Se%cret", "Se%25cret", "MongoPw9"}) {
        EXPECT_EQ(line.second.find(piece), std::string::npos) << line.second;
      }
    }
  }
  engine::MemoryLogSink log;
};

TEST_F(LogSecrets, ASecretSettingIsRedactedInEveryFormWhoeverLogsIt) {
  const std::string lines[] = {
      "Realtime database: the server refused the password: ERR unknown command 'AUTH', with args "
      "beginning with: '" +
          kPassword + "'",
      "parse error at byte 30: last read: '\"Hunter2\\\"Se%cret}'",  // JSON-escaped, as in a file
      "connecting to " + kDocuments,
      "password Hunter2%22Se%25cret",  // percent-encoded
      "uri mongodb://admin:MongoPw9%3F%23x@db.example.org/",
  };
  for (const std::string& line : lines) Debug::LogWarning(line);
  ExpectNoSecret();
  EXPECT_EQ(log.Count("<redacted>"), 5);
  Settings shown;
  shown.documentDatabase = kDocuments;
  const std::string described = shown.Describe();
  EXPECT_EQ(described.substr(described.rfind(' ') + 1), "documentDatabase=mongodb://<redacted>");
}

TEST_F(LogSecrets, SettingsFilesNeverEchoASecretTheyCouldNotRead) {
  std::string pattern = (fs::temp_directory_path() / "velmora-secrets-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path file = fs::path(pattern) / "settings.json";
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"broken JSON", "{\"databasePassword\": \"Hunter2Secret}"},
      {"broken JSON, more after it", "{\"databasePassword\": \"Hunter2Secret\" \"x\": 1}"},
      {"a document address without a host", "{\"documentDatabase\": \"mongodb://admin:MongoPw9\"}"},
      {"a document address with ? in the password",
       "{\"documentDatabase\": \"mongodb://admin:Mongo?Pw9 x@db.example.org/\"}"},
      {"a server address with # in the password", "{\"databaseServer\": \"redis://admin:Hunter2#x@h:1\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    const engine::SettingsLoad load = engine::LoadSettings(kShipped, file.string(), nullptr);
    for (const std::string& e : load.errors) Debug::LogError("Settings: " + e);
    Debug::Log("Settings: " + load.settings.Describe());
  }
  EXPECT_TRUE(log.Contains(LogLevel::Error, "parse error at byte"));
  ExpectNoSecret();
  fs::remove_all(pattern);
}

// The document-database library's messages reach the game's log as warnings, redacted, and nothing of
// them reaches standard error.
TEST_F(LogSecrets, TheDocumentLibraryLogsThroughTheGame) {
  const std::string uri = "mongodb://admin:MongoPw9@127.0.0.1:1/?compressors=MongoPw9";
  Settings s = Settings::Current();
  s.documentDatabase = uri;
  Settings::Use(s);
  testing::internal::CaptureStderr();
  auto client = engine::DocumentDatabase::Connect(uri);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.find("MongoPw9"), std::string::npos) << err;
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Unsupported compressor: '<redacted>'"));
  ExpectNoSecret();
}

TEST(LogLines, ControlBytesAreEscapedAndLongValuesCut) {
  engine::MemoryLogSink log;
  Debug::AddSink(&log);
  Debug::LogWarning("unknown setting '\x1b[2Jclear\x07' is ignored");
  Debug::Log("two\nlines\r and a C1 \xc2\x9b and a cut \xe2\x80 and \xe2\x80\xa6 kept");
  Debug::Log("value " + std::string(100000, '7'));
  Debug::RemoveSink(&log);
  ASSERT_EQ(log.Lines().size(), 3u);
  EXPECT_EQ(log.Lines()[0].second, "unknown setting '\\x1B[2Jclear\\x07' is ignored");
  EXPECT_EQ(log.Lines()[1].second,
            "two\\x0Alines\\x0D and a C1 \\xC2\\x9B and a cut \\xE2\\x80 and \xe2\x80\xa6 kept");
  const std::string& cut = log.Lines()[2].second;
  EXPECT_EQ(cut, "value " + std::string(Debug::kMaxLineBytes - 6, '7') + " (" +
                     std::to_string(100006 - Debug::kMaxLineBytes) + " more bytes)");
}

}  // namespace
