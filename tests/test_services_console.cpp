// The developer console, the feedback link and the remote enable switch: the console registry on its own,
// the game's commands and coin rule through velmora-sim, and the document database's two clients.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/SimDriver.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/services/DevConsole.h"
#include "engine/services/DocumentDatabase.h"
#include "scene/HeadlessGame.h"
#include "services/DataBaseController.h"
#include "tests/SimSession.h"
#include "tests/support/TestRuntime.h"

using engine::Json;
using velmora::sim::SimDriver;

namespace {

TEST(DevConsoleRegistry, RunsCommandsByNameAndRepliesToWhatItCannotRead) {
  engine::DevConsole console;
  std::vector<int> levels;
  int hides = 0;
  console.Register("level", "set current level",
                   std::function<void(int)>([&](int n) { levels.push_back(n); }));
  console.Register("hide", "hide debug console", std::function<void()>([&] { ++hides; }));
  struct Case {
    const char* line;
    bool ran;
    const char* reply;  // "" for none
  };
  const Case cases[] = {
      {"level 12", true, ""},
      {"  level   -3 ", true, ""},
      {"level x", false, "level: 'x' is not a whole number"},
      {"level 99999999999", false, "level: '99999999999' is not a whole number"},
      {"level", false, "level: expected one whole number"},
      {"level 1 2", false, "level: expected one whole number"},
      {"hide", true, ""},
      {"hide now", false, "hide: takes no argument"},
      {"jump 3", false, "unknown command 'jump' (help lists the commands)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(console.Execute(c.line), c.ran);
    const auto replies = console.TakeReplies();
    if (*c.reply) {
      EXPECT_EQ(replies, std::vector<std::string>{c.reply});
    } else {
      EXPECT_TRUE(replies.empty());
    }
  }
  EXPECT_EQ(levels, (std::vector<int>{12, -3}));
  EXPECT_EQ(hides, 1);
  console.Execute("help");
  EXPECT_EQ(console.TakeReplies(),
            (std::vector<std::string>{"level N - set current level", "hide - hide debug console"}));
  EXPECT_EQ(console.History().back(), "help");
  console.Write(engine::LogLevel::Error, "broken");
  EXPECT_EQ(console.Lines().back().kind, engine::DevConsole::Line::Kind::Error);
}

class ServicesSim : public velmora::test::ScriptedGame {
 protected:
  void SetUp() override {
    engine::Settings settings;
    settings.feedbackAddress = "play@velmora.example";
    engine::Settings::Use(settings);
  }
  void TearDown() override {}
};

TEST_F(ServicesSim, DevelopmentBuildShowsTheConsoleAndTopsUpLowCoinsOnly) {
  struct Case {
    int stored;
    int coins;
  };
  for (const Case& c : {Case{40, 10080}, Case{0, 10000}, Case{99, 10198}, Case{100, 100}, Case{-5, 9995}}) {
    SCOPED_TRACE(c.stored);
    velmora::SimSetDevelopmentBuild(true);
    const auto d =
        Play("prefs-delete-all\nprefs-set money int " + std::to_string(c.stored) + "\nstart\ndump\n");
    EXPECT_EQ(d.at(0)["coins"], c.coins);
    EXPECT_TRUE(d.at(0)["ui"]["DebugConsole"]["active"].get<bool>());
  }
  velmora::SimSetDevelopmentBuild(false);
  const auto d = Play("prefs-delete-all\nprefs-set money int 40\nstart\ndump\n");
  EXPECT_EQ(d.at(0)["coins"], 40) << "a release build grants nothing";
  EXPECT_FALSE(d.at(0)["ui"]["DebugConsole"]["active"].get<bool>());
}

TEST_F(ServicesSim, ConsoleLevelSetsUpThatLevelAndBadArgumentsOnlyReply) {
  velmora::SimSetDevelopmentBuild(true);
  const auto d = Play("start\nconsole level 12\nframes 1\ndump\nconsole level x\ndump\nconsole hide\ndump\n");
  EXPECT_EQ(d[0]["level"], 12);
  EXPECT_FALSE(d[0]["bottles"].empty());
  EXPECT_EQ(d[1]["level"], 12);
  EXPECT_EQ(d[1]["console"], Json::parse(R"(["level: 'x' is not a whole number"])"));
  EXPECT_FALSE(d[2]["ui"]["DebugConsole"]["active"].get<bool>());
}

TEST_F(ServicesSim, FeedbackButtonOpensAMailToTheSettingsAddressWithTheEscapedName) {
  const auto d = Play("start\npress MenuOpenButton\npress FeedbackButton\ndump\n");
  EXPECT_EQ(d[0]["urls"], Json::parse(R"(["mailto:play@velmora.example?subject=Velmora"])"));
  EXPECT_EQ(engine::Application::EscapeURL("Velmora Game"), "Velmora%20Game");
}

TEST_F(ServicesSim, EnableSwitchQuitsOnAnEmptyCollectionAndRunsOnOneDocument) {
  auto d = Play("docs-set DBEnable [{\"anything\":1}]\nstart\ndump\n");
  EXPECT_FALSE(d[0]["quit"].get<bool>());
  d = Play("docs-set DBEnable []\nstart\ndump\n");
  EXPECT_TRUE(d[0]["quit"].get<bool>());
}

TEST_F(ServicesSim, DocsSetRefusesWhatIsNotAnArrayOrTooDeep) {
  Play("docs-set DBEnable {\"a\":1}\n", 2);
  EXPECT_NE(err.str().find("must be a JSON array"), std::string::npos) << err.str();
  err.str("");
  Play("docs-set DBEnable " + std::string(100, '[') + std::string(100, ']') + "\n", 2);
  EXPECT_NE(err.str().find("nesting deeper"), std::string::npos) << err.str();
}

// The local file on its own: first run, a broken file, and what a broken file does to the game.
class LocalDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("velmora-docs-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(LocalDocuments, FirstRunHoldsOneEnableDocumentAndABrokenFileIsReportedAndKept) {
  engine::LocalDocumentClient client((dir / "documents.json").string());
  std::vector<Json> docs;
  std::string error;
  ASSERT_TRUE(client.FindAll("QuilletDB", "DBEnable", docs, error)) << error;
  EXPECT_EQ(docs.size(), 1u);
  ASSERT_TRUE(client.FindAll("QuilletDB", "Other", docs, error));
  EXPECT_TRUE(docs.empty());

  for (const std::string& broken : {std::string("{not json"), std::string(50, '[') + std::string(50, ']'),
                                    std::string("{\"collections\":[]}")}) {
    SCOPED_TRACE(broken.substr(0, 20));
    std::ofstream(dir / "documents.json") << broken;
    EXPECT_FALSE(client.FindAll("QuilletDB", "DBEnable", docs, error));
    EXPECT_NE(error.find("documents.json"), std::string::npos) << error;
    std::ifstream in(dir / "documents.json");
    std::stringstream kept;
    kept << in.rdbuf();
    EXPECT_EQ(kept.str(), broken) << "nothing is written back";
  }
}

TEST(DocumentDatabaseRedaction, PasswordsNeverReachALogLine) {
  const std::string uri =
      "mongodb+srv://game:s3cret@cluster0.example.net/QuilletDB?retryWrites=true&w=majority";
  EXPECT_EQ(engine::DocumentDatabase::RedactIn("auth failed for s3cret", uri), "auth failed for ***");
}

// A loopback port where a connection is refused, or (keepOpen) accepted by the kernel and never answered.
int Listen(bool keepOpen, int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t size = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size);
  port = ntohs(addr.sin_port);
  if (keepOpen) {
    ::listen(fd, 4);  // the kernel completes the handshake; nobody ever answers
    return fd;
  }
  ::close(fd);  // nothing listens on this port any more
  return -1;
}

// The client belongs to the runtime: made from its settings, one per runtime, nested or one after another.
class RuntimeDocuments : public LocalDocuments {
 protected:
  static std::string DeadPort() {
    int port = 0;
    Listen(false, port);
    return "mongodb://velmora:hunter2@127.0.0.1:" + std::to_string(port) + "/QuilletDB";
  }
  static void UseDocuments(const std::string& connection) {
    engine::Settings settings;
    settings.documentDatabase = connection;
    engine::Settings::Use(settings);
  }
  // DBEnable through the runtime's client: its document count, or -1 with the reason in `error`.
  static int EnableDocuments(std::string& error) {
    std::vector<Json> docs;
    error.clear();
    return engine::DocumentDatabase::Client()->FindAll("QuilletDB", "DBEnable", docs, error)
               ? static_cast<int>(docs.size())
               : -1;
  }
};

TEST_F(RuntimeDocuments, WithoutAConnectionStringEachRuntimeHasTheEmbeddedClientOfItsFolder) {
  std::string error;
  engine::RuntimeScope outer(velmora::test::Options({.dataFolder = dir.string()}));
  const auto client = engine::DocumentDatabase::Client();
  EXPECT_NE(dynamic_cast<engine::LocalDocumentClient*>(client.get()), nullptr);
  EXPECT_EQ(engine::DocumentDatabase::Client(), client) << "made once, not per call";
  EXPECT_EQ(EnableDocuments(error), 1) << error;
  EXPECT_TRUE(std::filesystem::exists(dir / "documents.json"));
  for (int run = 0; run < 2; ++run) {  // nested, twice in a row
    SCOPED_TRACE(run);
    const auto inner = dir / ("inner" + std::to_string(run));
    engine::RuntimeScope nested(velmora::test::Options({.dataFolder = inner.string()}));
    EXPECT_NE(engine::DocumentDatabase::Client(), client);
    EXPECT_EQ(EnableDocuments(error), 1) << error;
    EXPECT_TRUE(std::filesystem::exists(inner / "documents.json"));
  }
  EXPECT_EQ(engine::DocumentDatabase::Client(), client) << "the outer runtime's client is back";

  UseDocuments(DeadPort());  // a new setting makes a new client at the next use
  const auto remote = engine::DocumentDatabase::Client();
  EXPECT_EQ(dynamic_cast<engine::LocalDocumentClient*>(remote.get()), nullptr);
  EXPECT_EQ(EnableDocuments(error), -1);
  EXPECT_FALSE(error.empty());
  UseDocuments("");
  EXPECT_EQ(EnableDocuments(error), 1) << error;
}

// A real client in runtimes one after another, nested, and on several threads at once: the driver is set
// up once for the process, and the end of one runtime leaves it working for the next.
class RealDocuments : public RuntimeDocuments {
 protected:
  void ExpectRefused(const char* where) {
    UseDocuments(connection);
    std::string error;
    EXPECT_EQ(EnableDocuments(error), -1) << where;
    EXPECT_FALSE(error.empty()) << where;
    EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
  }
  const std::string connection = DeadPort();
};

TEST_F(RealDocuments, WorkInRuntimesInARowAndNested) {
  for (int run = 0; run < 3; ++run) {
    engine::RuntimeScope runtime(velmora::test::Options());
    ExpectRefused("in a row");
    engine::RuntimeScope nested(velmora::test::Options());
    ExpectRefused("nested");
  }
}

TEST_F(RealDocuments, WorkOnSeveralThreadsAtOnce) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      engine::RuntimeScope runtime(velmora::test::Options());
      ExpectRefused("on a thread");
    });
  }
  for (std::thread& t : threads) t.join();
}

// Stands for the database: answers with the documents it is given and notes what it was asked.
class ScriptedDocuments : public engine::IDocumentClient {
 public:
  bool reachable = true;
  std::vector<Json> documents;
  std::vector<std::string> asked;
  bool FindAll(const std::string& database, const std::string& collection, std::vector<Json>& out,
               std::string& error) override {
    asked.push_back(database + "." + collection);
    out = reachable ? documents : std::vector<Json>{};
    if (!reachable) error = "no route to the cluster";
    return reachable;
  }
};

TEST_F(RuntimeDocuments, TheEnableCheckOfTheGameAsksTheRuntimesClient) {
  struct Case {
    const char* name;
    bool reachable;
    std::vector<Json> documents;
    bool quits;
  };
  const Case cases[] = {
      {"one document", true, {Json{{"enabled", false}}}, false},
      {"two documents", true, {Json::object(), Json::object()}, false},
      {"empty collection", true, {}, true},
      {"unreachable", false, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::RuntimeScope runtime(velmora::test::Options());
    engine::HeadlessBackend backend;
    engine::MemoryLogSink log;
    engine::Debug::AddSink(&log);
    auto documents = std::make_shared<ScriptedDocuments>();
    documents->reachable = c.reachable;
    documents->documents = c.documents;
    engine::DocumentDatabase::Use(documents);
    {
      engine::RuntimeScope other(velmora::test::Options());  // a runtime of its own does not see it
      EXPECT_NE(engine::DocumentDatabase::Client(), documents);
    }
    {
      engine::Scene scene;
      scene.CreateObject("DataBaseController")->AddComponent<velmora::DataBaseController>();
    }
    engine::Debug::RemoveSink(&log);
    EXPECT_EQ(documents->asked, std::vector<std::string>{"QuilletDB.DBEnable"});
    EXPECT_EQ(backend.quitRequested(), c.quits);
    EXPECT_EQ(log.Contains(engine::LogLevel::Warning, "no route to the cluster"), !c.reachable);
  }
}

// The real client against servers that do not answer: an error within the cap, never a hang.
class RemoteDocuments : public ::testing::Test {
 protected:
  void ExpectFailsWithinTheCap(int port) {
    engine::Settings settings;
    settings.documentDatabase = "mongodb://velmora:hunter2@127.0.0.1:" + std::to_string(port) +
                                "/QuilletDB?serverSelectionTimeoutMS=30000";
    std::ostringstream out, err;
    {
      SimDriver driver(out, err);  // a fresh launch: the settings go in after it
      engine::Settings::Use(settings);
      std::istringstream script("start\ndump\n");
      const auto begin = std::chrono::steady_clock::now();
      EXPECT_EQ(driver.Run(script), 0) << err.str();
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
      EXPECT_LT(seconds, engine::DocumentDatabase::MAX_WAIT_MS / 1000.0 + 1.5);
    }
    const Json d = Json::parse(out.str());
    EXPECT_FALSE(d["quit"].get<bool>());
    int lines = 0;
    for (const Json& line : d["log"]) {
      const std::string text = line[1];
      EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
      if (text.find("DataBaseController: cannot read QuilletDB.DBEnable") != std::string::npos) ++lines;
    }
    EXPECT_EQ(lines, 1);
  }
};

TEST_F(RemoteDocuments, DeadLoopbackPortIsLoggedAndTheGamePlaysOn) {
  int port = 0;
  Listen(false, port);
  ExpectFailsWithinTheCap(port);
}

TEST_F(RemoteDocuments, SocketThatNeverAnswersCostsNoMoreThanTheTimeout) {
  int port = 0;
  const int fd = Listen(true, port);
  ExpectFailsWithinTheCap(port);
  ::close(fd);
}

// The driver is cleaned up once, when the process ends: a launch that asked a real client exits cleanly.
TEST_F(RemoteDocuments, ALaunchWithARealClientEndsCleanly) {
  int port = 0;
  Listen(false, port);
  const std::string command =
      "printf 'start\\ndump\\n' | VELMORA_DOCUMENT_DATABASE=mongodb://127.0.0.1:" + std::to_string(port) +
      "/QuilletDB '" + VELMORA_SIM_PATH + "' >/dev/null 2>&1";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw)) << "ended by a signal";
  EXPECT_EQ(WEXITSTATUS(raw), 0);
}

}  // namespace
