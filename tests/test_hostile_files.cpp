// What the game does with whatever stands in its data folder: links that point elsewhere, FIFOs,
// folders, binary files and side files that are not what SQLite left there.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/PreferencesStore.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "engine/services/Analytics.h"
#include "engine/services/DocumentDatabase.h"
#include "engine/services/LocalRealtimeDatabase.h"

namespace {

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::PreferencesStore;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Runs body in a child process that is killed after `seconds`: a read that blocks fails the test instead
// of hanging the suite. Returns the body's result, or -1 when the child did not exit by itself.
int InChild(const std::function<int()>& body, unsigned seconds = 10) {
  const pid_t child = fork();
  if (child == 0) {
    alarm(seconds);
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A data folder, a folder outside it that nothing may touch, and a log capture.
class HostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "velmora-hostile-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    fs::permissions(root, fs::perms(0755));  // an unprivileged child may look in
    data = root / "data";
    outside = root / "outside";
    fs::create_directories(data);
    fs::create_directories(outside);
    victim = outside / "victim.txt";
    WriteBytes(victim, "precious\n");
    engine::Debug::AddSink(&log);
  }
  void TearDown() override {
    engine::Debug::RemoveSink(&log);
    std::error_code ec;
    fs::permissions(data, fs::perms(0755), ec);
    fs::remove_all(root, ec);
  }
  std::vector<std::string> Outside() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(outside)) names.push_back(entry.path().filename());
    return names;
  }

  fs::path root, data, outside, victim;
  engine::MemoryLogSink log;
};

TEST_F(HostileFiles, NothingIsWrittenThroughALinkInTheDataFolder) {
  // The analytics log is appended to, never through a link.
  fs::create_symlink(victim, data / "analytics.jsonl");
  engine::LocalAnalytics analytics((data / "analytics.jsonl").string());
  analytics.LogEvent("level_complete", "level", 3);
  EXPECT_EQ(ReadBytes(victim), "precious\n");
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "symbolic link"));
  EXPECT_EQ(analytics.Events().size(), 1u);  // kept in memory

  // The document file's temporary is created afresh, never through what stood there.
  fs::create_symlink(victim, data / "documents.json.tmp");
  engine::LocalDocumentClient documents((data / "documents.json").string());
  std::vector<engine::Json> found;
  std::string error;
  ASSERT_TRUE(documents.FindAll("", "DBEnable", found, error)) << error;
  EXPECT_EQ(found.size(), 1u);
  EXPECT_EQ(ReadBytes(victim), "precious\n");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(data / "documents.json")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(data / "documents.json.tmp")));

  // A store that is a link to nothing: nothing is created where it points.
  for (const char* name : {"prefs.sqlite", "realtime.sqlite"}) {
    SCOPED_TRACE(name);
    log.Clear();
    fs::create_symlink(outside / (std::string(name) + ".target"), data / name);
    if (std::string(name) == "prefs.sqlite") {
      auto store = PreferencesStore::Open((data / name).string());
      EXPECT_TRUE(store->IsInMemory());
      EXPECT_NE(store->OpenError().find("which does not exist"), std::string::npos) << store->OpenError();
      store->SetInt("currentLVL", 4);
      EXPECT_EQ(store->GetInt("currentLVL"), 4);
    } else {
      engine::LocalRealtimeDatabase tree((data / name).string());
      tree.SetRawJson(engine::DatabasePath{"adtype"}, "\"second\"");
      EXPECT_TRUE(log.Contains(LogLevel::Error, "which does not exist"));
    }
    EXPECT_EQ(Outside(), (std::vector<std::string>{"victim.txt"}));
  }
}

TEST_F(HostileFiles, AStoreThatLinksToARegularFileIsUsedAndTheLogSaysSo) {
  const fs::path real = outside / "prefs.sqlite";
  PreferencesStore::Open(real.string())->SetInt("currentLVL", 7);
  fs::create_symlink(real, data / "prefs.sqlite");
  auto store = PreferencesStore::Open((data / "prefs.sqlite").string());
  EXPECT_FALSE(store->IsInMemory());
  EXPECT_EQ(store->GetInt("currentLVL"), 7);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "is a symbolic link to " + real.string()));
}

TEST_F(HostileFiles, AFifoOrFolderOrBinaryFileIsAnErrorNamingItAndNeverBlocks) {
  const fs::path settings = data / "settings.json";
  const fs::path defaults = root / "defaults.json";
  WriteBytes(defaults, "{}");
  struct Case {
    const char* what;
    std::function<void()> make;
    std::string message;
  };
  const Case cases[] = {
      {"FIFO", [&] { ASSERT_EQ(mkfifo(settings.c_str(), 0644), 0); },
       settings.string() + " is a FIFO, not a file"},
      {"folder", [&] { fs::create_directory(settings); }, settings.string() + " is a folder, not a file"},
      {"binary", [&] { WriteBytes(settings, std::string("{\"a\x00\x01\x02", 6)); },
       settings.string() + ": not a text file (a zero byte at byte 4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove_all(settings, ec);
    c.make();
    const int code = InChild([&] {
      const engine::SettingsLoad load = engine::LoadSettings(defaults.string(), settings.string(), {});
      for (const std::string& e : load.errors) {
        if (e == c.message) return 0;
      }
      for (const std::string& e : load.errors) std::fprintf(stderr, "error: %s\n", e.c_str());
      return 1;
    });
    EXPECT_EQ(code, 0) << "-1: blocked; 1: not named";
  }

  // The document database's file, as a FIFO: the read fails at once, naming it.
  const fs::path documentsFile = data / "documents.json";
  ASSERT_EQ(mkfifo(documentsFile.c_str(), 0644), 0);
  const int code = InChild([&] {
    engine::LocalDocumentClient documents(documentsFile.string());
    std::vector<engine::Json> found;
    std::string error;
    if (documents.FindAll("", "DBEnable", found, error)) return 2;
    return error == documentsFile.string() + " is a FIFO, not a file" ? 0 : 1;
  });
  EXPECT_EQ(code, 0) << "-1: blocked; 1: not named; 2: taken for a file";
}

// A side file that is not SQLite's keeps an intact store readable, names itself, and is never written.
TEST_F(HostileFiles, ABadSideFileLeavesTheStoreReadableAndIsNamed) {
  const fs::path file = data / "prefs.sqlite";
  for (const char* kind : {"folder", "link"}) {
    SCOPED_TRACE(kind);
    std::error_code ec;
    fs::remove_all(file.string() + "-wal", ec);
    {
      auto store = PreferencesStore::Open(file.string());
      store->SetInt("currentLVL", 12);
      ASSERT_TRUE(store->Save());
    }
    const fs::path wal = file.string() + "-wal";
    if (std::string(kind) == "folder") {
      fs::create_directory(wal);
    } else {
      fs::create_symlink(victim, wal);
    }
    log.Clear();
    auto store = PreferencesStore::Open(file.string());
    EXPECT_EQ(store->GetInt("currentLVL"), 12);
    EXPECT_TRUE(store->IsReadOnly());
    EXPECT_NE(store->Problem().find(wal.string()), std::string::npos) << store->Problem();
    EXPECT_TRUE(log.Contains(LogLevel::Error, wal.string() + " is a "));
    store->SetInt("currentLVL", 13);
    EXPECT_FALSE(store->Save());
    store.reset();
    EXPECT_EQ(ReadBytes(victim), "precious\n");
    EXPECT_EQ(PreferencesStore::Open((outside / "check.sqlite").string())->GetInt("x"), 0);
  }
}

// A store the game may not read is said to be unreadable, and is left where it is.
TEST_F(HostileFiles, AnUnreadableStoreIsNamedAsSuchAndNotMovedAside) {
  const fs::path file = data / "prefs.sqlite";
  PreferencesStore::Open(file.string())->SetInt("currentLVL", 3);
  fs::permissions(file, fs::perms(0200));
  const int code = InChild([&] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 100;
    auto store = PreferencesStore::Open(file.string());
    int c = 0;
    if (store->OpenError().find("Permission denied") == std::string::npos) c |= 1;
    if (store->OpenError().find("not an SQLite database") != std::string::npos) c |= 2;
    if (!fs::exists(file)) c |= 4;
    return c;
  });
  fs::permissions(file, fs::perms(0644));
  EXPECT_EQ(code, 0)
      << "1 reason not named, 2 called not a database, 4 moved aside, 100 no unprivileged user";
  EXPECT_EQ(PreferencesStore::Open(file.string())->GetInt("currentLVL"), 3);
}

}  // namespace
