// The engine runtime: what each one owns, how scopes nest, the order it ends in, its options and the
// backend installed into it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Application.h"
#include "engine/Jobs.h"
#include "engine/Log.h"
#include "engine/PreferencesStore.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/services/AdNetworks.h"
#include "engine/services/AdScreen.h"
#include "engine/services/DocumentDatabase.h"
#include "engine/services/LocalRealtimeDatabase.h"
#include "engine/services/RealtimeDatabase.h"
#include "tests/support/TestRuntime.h"

namespace {

using engine::PlayerPrefs;
using engine::Runtime;
using engine::RuntimeOptions;
using engine::RuntimeScope;

std::vector<std::string>* gOrder = nullptr;

void Note(const std::string& what) {
  if (gOrder) gOrder->push_back(what);
}

// Writes a preference and notes itself when its scene is torn down.
class Farewell : public engine::Component {
 protected:
  void OnDestroy() override {
    Note(engine::SceneManager::Current() ? "scene" : "scene without a current scene");
    PlayerPrefs::SetInt("farewell", 1);
  }
};

struct FirstRegistry {
  ~FirstRegistry() { Note(engine::SceneManager::Current() ? "first slot (scene alive)" : "first slot"); }
};
struct SecondRegistry {
  ~SecondRegistry() { Note("second slot"); }
};

class NotingJobs : public engine::IJobRunner {
 public:
  ~NotingJobs() override { Note("jobs"); }
  void Submit(std::function<void()> job) override { job(); }
};

// The database goes before the store: what it writes on its way out still reaches the file.
class NotingDatabase : public engine::LocalRealtimeDatabase {
 public:
  ~NotingDatabase() override {
    Note("database");
    PlayerPrefs::SetInt("database-closed", 1);
  }
};

// The document client is a network worker too: closed after the realtime database, before the store.
class NotingDocuments : public engine::IDocumentClient {
 public:
  ~NotingDocuments() override {
    Note("documents");
    PlayerPrefs::SetInt("documents-closed", 1);
  }
  bool FindAll(const std::string&, const std::string&, std::vector<engine::Json>&, std::string&) override {
    return true;
  }
};

std::string TempFile(const std::string& name) {
  return (std::filesystem::path(testing::TempDir()) / ("velmora-runtime-" + name)).string();
}

TEST(Runtime, AScopeStartsFromNothingAndPutsTheOuterRuntimeBackWhenItEnds) {
  Runtime& outer = Runtime::Current();
  PlayerPrefs::SetInt("who", 1);
  engine::Time::Advance(engine::Time::kFixedStep);
  engine::Screen::SetSize(600, 800);
  engine::AdScreen::SetInteractive(true);
  engine::SceneManager::Register(0, "Outer", [](engine::Scene& scene) { scene.CreateObject("OuterThing"); });
  engine::SceneManager::LoadNow(0);
  engine::Scene* outerScene = engine::SceneManager::Current();
  {
    RuntimeScope inner;
    EXPECT_EQ(&Runtime::Current(), &inner.runtime());
    EXPECT_NE(&Runtime::Current(), &outer);
    EXPECT_FALSE(PlayerPrefs::HasKey("who"));
    EXPECT_EQ(engine::Time::frameCount(), 0);
    EXPECT_EQ(engine::Screen::width(), 1080);
    EXPECT_FALSE(engine::AdScreen::Interactive());
    EXPECT_EQ(engine::SceneManager::Current(), nullptr);
    EXPECT_FALSE(engine::SceneManager::IsRegistered(0));
    EXPECT_FALSE(engine::Settings::Installed());
    PlayerPrefs::SetInt("who", 2);
    engine::Time::Advance(engine::Time::kFixedStep);
    engine::Time::Advance(engine::Time::kFixedStep);
    {
      RuntimeScope again(outer);  // an existing runtime, not owned: it survives the scope
      EXPECT_EQ(PlayerPrefs::GetInt("who"), 1);
    }
    EXPECT_EQ(PlayerPrefs::GetInt("who"), 2);
    EXPECT_EQ(engine::Time::frameCount(), 2);
  }
  EXPECT_EQ(&Runtime::Current(), &outer);
  EXPECT_EQ(PlayerPrefs::GetInt("who"), 1);
  EXPECT_EQ(engine::Time::frameCount(), 1);
  EXPECT_EQ(engine::Screen::width(), 600);
  EXPECT_TRUE(engine::AdScreen::Interactive());
  EXPECT_EQ(engine::SceneManager::Current(), outerScene);
  ASSERT_NE(outerScene, nullptr);
  EXPECT_NE(outerScene->Find("OuterThing"), nullptr);
}

TEST(Runtime, TwoRuntimesDealTheSameNumbersFromTheSameSeed) {
  std::vector<int> first, second;
  {
    RuntimeScope a;
    engine::Random::InitState(42);
    {
      RuntimeScope b;
      engine::Random::InitState(42);
      for (int i = 0; i < 4; ++i) second.push_back(engine::Random::Range(0, 1000));
    }
    for (int i = 0; i < 4; ++i) first.push_back(engine::Random::Range(0, 1000));  // b drew nothing of a's
  }
  EXPECT_EQ(first, second);
}

// Scene first (it may still write preferences), then the game's hooks and slots (newest first), the
// jobs, the network workers, and last the store, written out.
TEST(Runtime, EndsInOneOrderAndEverythingWrittenOnTheWayOutReachesTheFile) {
  const std::string file = TempFile("order.sqlite");
  std::filesystem::remove(file);
  std::vector<std::string> order;
  gOrder = &order;
  {
    RuntimeOptions options;
    options.prefsPath = file;
    RuntimeScope runtime(options);
    Runtime& r = runtime.runtime();
    r.Slot<FirstRegistry>();
    r.Slot<SecondRegistry>();
    EXPECT_EQ(&r.Slot<FirstRegistry>(), &r.Slot<FirstRegistry>());
    r.AtTeardown([] { Note("hook"); });
    engine::Jobs::Use(std::make_unique<NotingJobs>());
    engine::RealtimeDatabase::Use(std::make_unique<NotingDatabase>());
    engine::DocumentDatabase::Use(std::make_shared<NotingDocuments>());
    engine::SceneManager::Register(
        0, "Bye", [](engine::Scene& scene) { scene.CreateObject("Farewell")->AddComponent<Farewell>(); });
    engine::SceneManager::LoadNow(0);
  }
  gOrder = nullptr;
  EXPECT_EQ(order, (std::vector<std::string>{"scene", "hook", "second slot", "first slot", "jobs", "database",
                                             "documents"}));
  RuntimeScope reopened;
  PlayerPrefs::Use(engine::PreferencesStore::Open(file));
  EXPECT_EQ(PlayerPrefs::GetInt("farewell"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("database-closed"), 1);
  EXPECT_EQ(PlayerPrefs::GetInt("documents-closed"), 1);
  PlayerPrefs::Use(engine::PreferencesStore::InMemory());
  std::filesystem::remove(file);
}

TEST(Runtime, OptionsChooseTheDataFolderThePreferencesFileAndTheSettings) {
  const std::string folder = TempFile("data");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string settings = folder + "/shipped.json";
  {
    std::ofstream out(settings);
    out << R"({"adTestMode": true, "feedbackAddress": "help@example.org"})";
  }
  RuntimeOptions options;
  options.dataFolder = folder;
  options.prefsPath = folder + "/prefs.sqlite";
  options.settingsFile = settings;
  {
    RuntimeScope runtime(options);
    EXPECT_EQ(engine::Application::dataPath(), folder);
    EXPECT_FALSE(PlayerPrefs::Store().IsInMemory());
    PlayerPrefs::SetString("kept", "yes");
    EXPECT_TRUE(engine::Settings::Installed());
    EXPECT_EQ(engine::Settings::Current().feedbackAddress, "help@example.org");
  }
  EXPECT_NE(engine::Application::dataPath(), folder);  // the outer runtime kept its own
  {
    RuntimeOptions again;
    again.prefsPath = folder + "/prefs.sqlite";
    RuntimeScope relaunch(again);
    EXPECT_EQ(PlayerPrefs::GetString("kept"), "yes");
  }
  {
    // A file that cannot be used: the store lives in memory and says why, as PreferencesStore::Open does.
    RuntimeOptions broken;
    broken.prefsPath = folder + "/no-such-folder/prefs.sqlite";
    RuntimeScope runtime(broken);
    EXPECT_TRUE(PlayerPrefs::Store().IsInMemory());
    EXPECT_FALSE(PlayerPrefs::Store().Problem().empty());
  }
  std::filesystem::remove_all(folder);
}

TEST(Runtime, ABackendIsInstalledIntoItsRuntimeAndRunsItsFramesThere) {
  Runtime& outer = Runtime::Current();
  RuntimeScope other;
  engine::HeadlessBackend backend(outer);  // for the outer runtime, made while another is current
  EXPECT_EQ(engine::Application::GetPlatform(), nullptr);
  backend.Step(3);
  EXPECT_EQ(engine::Time::frameCount(), 0);
  {
    RuntimeScope in(outer);
    EXPECT_EQ(engine::Application::GetPlatform(), &backend);
    EXPECT_EQ(engine::Time::frameCount(), 3);
  }
  engine::HeadlessBackend local;
  EXPECT_EQ(engine::Application::GetPlatform(), &local);
}

TEST(Runtime, EachThreadHasItsOwnCurrentRuntime) {
  RuntimeScope scope;
  PlayerPrefs::SetInt("here", 1);
  Runtime* seen = nullptr;
  Runtime* bound = nullptr;
  std::thread worker([&] {
    seen = &Runtime::Current();
    Runtime::BindThread(&scope.runtime());
    bound = &Runtime::Current();
    Runtime::BindThread(nullptr);
  });
  worker.join();
  EXPECT_NE(seen, &scope.runtime());
  EXPECT_EQ(bound, &scope.runtime());
}

}  // namespace
