// The realtime database on a real redis-server: the shared one the test fixture starts, or (for the
// cases that stop and restart it) one of the test's own. Every case uses a database number of its own,
// so the cases may run side by side.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/services/RedisRealtimeDatabase.h"
#include "progression/PlayerStat.h"
#include "scene/HeadlessGame.h"
#include "scene/Scenes.h"
#include "services/OnlineDataCore.h"
#include "services/UserData.h"
#include "tests/redis/RedisProcess.h"
#include "tests/support/TestRuntime.h"

using namespace velmora;
using engine::RealtimeDatabase;
using engine::RedisAddress;
using engine::RedisRealtimeDatabase;
using velmora::redistest::Outside;
using velmora::redistest::OwnServer;
using velmora::test::FreePort;

namespace {

// Returns 0 when the variable is unset or the port file can't be read, since port starts at 0; the
// macro below turns that into a skipped test.
int SharedPort() {
  const char* dir = std::getenv("VELMORA_TEST_REDIS_DIR");
  if (!dir) return 0;
  std::ifstream in(std::string(dir) + "/port");
  int port = 0;
  in >> port;
  return port;
}

// Has no behaviour of its own: the fixture starts the core's routines on it, so that they advance
// with the scene's frames.
class Host : public engine::Component {};

// Keeps the keys in the order they arrive, so a test can check how many notifications came as well
// as their text.
class AdsListener : public engine::Component {
 public:
  void OnAdsType(std::string key) { keys.push_back(std::move(key)); }
  std::vector<std::string> keys;
};

// Builds a small scene around one database service and drives its frames by hand. The fixture owns
// the scene but not the service, which is handed to RealtimeDatabase; the raw pointers below are
// borrowed and must not be used once their owner is gone.
class OnRedis : public ::testing::Test {
 protected:
  void SetUp() override { engine::Debug::AddSink(&log); }
  // The scene goes while the sink is still attached, so whatever its end logs still has a place to
  // go.
  void TearDown() override {
    scene.reset();
    engine::Debug::RemoveSink(&log);
  }
  // The game scene's part that talks to the database, over the server at port, database db.
  void Build(int port, int db, RedisRealtimeDatabase::Options options = {}) {
    RedisAddress address;
    address.host = "127.0.0.1";
    address.port = port;
    address.database = db;
    auto owned = std::make_unique<RedisRealtimeDatabase>(address, options);
    // The plain pointer is taken before the next line gives the ownership away; the tests need it
    // for IsConnected.
    redis = owned.get();
    // Installed before the scene is built, so that nothing in the scene can ask for the service
    // and get a different one.
    RealtimeDatabase::Use(std::move(owned));
    BuildScene();
  }
  // Apart from Build so that a test can also put the scene on a service opened from the settings;
  // redis is not set on that path.
  void BuildScene() {
    scene = std::make_unique<engine::Scene>();
    core = scene->CreateObject("GameManagers")->AddComponent<OnlineDataCore>();
    host = scene->CreateObject("Host")->AddComponent<Host>();
    listener = scene->CreateObject("Ads")->AddComponent<AdsListener>();
    core->SubsribeToAdsUpdate(engine::Action<std::string>::Bind<&AdsListener::OnAdsType>(listener));
  }
  // Frames, a few milliseconds of real time apart, until done() or the time is up.
  bool FramesUntil(const std::function<bool()>& done, double seconds = 5) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      // Each pass advances the game by one fixed step, then sleeps, because answers from a socket
      // need real time to arrive. The condition is asked after the frame, so work finished in that
      // frame counts at once. A condition that always says false makes this a plain wait.
      scene->Frame(engine::Time::kFixedStep);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // isLoginHave's answer, or -1 when the routine ended without one.
  int LoginTaken(const std::string& login) {
    // The callback turns this into 1 for a taken login or 0 for a free one. A read that fails
    // never calls it, which is how the outage tests recognise a failed read.
    int answer = -1;
    engine::RoutineId id =
        host->StartRoutine(core->isLoginHave(login, [&](bool taken) { answer = taken ? 1 : 0; }));
    FramesUntil([&] { return !scene->IsRoutineRunning(id); });
    return answer;
  }

  engine::MemoryLogSink log;
  std::unique_ptr<engine::Scene> scene;
  RedisRealtimeDatabase* redis = nullptr;
  OnlineDataCore* core = nullptr;
  Host* host = nullptr;
  AdsListener* listener = nullptr;
};

// A macro rather than a function, because GTEST_SKIP returns from the function it stands in and
// the port has to be declared in the test body.
#define REQUIRE_SHARED_SERVER(port) \
  const int port = SharedPort();    \
  if (port == 0) GTEST_SKIP() << "redis-server is not installed (or its fixture did not run)"

TEST_F(OnRedis, ScoreRecordIsExactJsonAndLoginsAreTakenOrFree) {
  REQUIRE_SHARED_SERVER(port);
  Outside outside(port, 1);
  ASSERT_TRUE(outside.Ok());
  // Empties only the database this connection selected, the same number that Build gets below, so
  // cases running alongside on other numbers keep their data.
  outside.Command({"FLUSHDB"});
  Build(port, 1);
  core->SetScore("sam", 412, 37);
  // SetScore does not wait. The answer 1 shows that the write has reached the server, so the
  // direct HGET on the other connection can look for it.
  EXPECT_EQ(LoginTaken("sam"), 1);
  EXPECT_EQ(outside.Command({"HGET", "scores", "sam"}), R"({"userName":"sam","steps":412,"passedLVLs":37})");
  EXPECT_EQ(LoginTaken("ann"), 0);

  core->SetScore("ann", 10, 2);
  core->SetScore("a/b", 1, 1);  // never a key
  std::vector<UserData> records;
  // A flag apart from the list, so that an empty answer could be told from no answer yet.
  bool answered = false;
  host->StartRoutine(core->GetScoreDataAll([&](const std::vector<UserData>& r) {
    records = r;
    answered = true;
  }));
  ASSERT_TRUE(FramesUntil([&] { return answered; }));
  // The rows come ordered by login although sam was written first, and the login with a slash has
  // left no record.
  EXPECT_EQ(records, (std::vector<UserData>{{"ann", 10, 2}, {"sam", 412, 37}}));
  EXPECT_TRUE(redis->IsConnected());
}

TEST_F(OnRedis, ProviderKeyChangedOnTheServerReachesTheListenersInTextForm) {
  REQUIRE_SHARED_SERVER(port);
  Outside outside(port, 2);
  ASSERT_TRUE(outside.Ok());
  outside.Command({"FLUSHDB"});
  Build(port, 2);

  std::vector<std::string> answers;
  host->StartRoutine(core->GetAdsSettings([&](const std::string& key) { answers.push_back(key); }));
  ASSERT_TRUE(FramesUntil([&] { return !answers.empty(); }));
  // A missing key still gets an answer, the default provider, unlike a failed read, which gives
  // none.
  EXPECT_EQ(answers, std::vector<std::string>{"tellix"}) << "no adtype on the server";

  // Stored as JSON, as a number, as a boolean and as a bare text set by hand.
  const std::pair<const char*, const char*> values[] = {
      {"\"second\"", "second"}, {"3", "3"}, {"true", "true"}, {"first", "first"}};
  for (const auto& [stored, text] : values) {
    SCOPED_TRACE(stored);
    // Without this the key from the round before would end the wait at once, and the comparison
    // would look at the wrong value.
    listener->keys.clear();
    outside.Command({"SET", "adtype", stored});
    ASSERT_TRUE(FramesUntil([&] { return !listener->keys.empty(); }));
    EXPECT_EQ(listener->keys, std::vector<std::string>{text});
  }
  answers.clear();
  host->StartRoutine(core->GetAdsSettings([&](const std::string& key) { answers.push_back(key); }));
  ASSERT_TRUE(FramesUntil([&] { return !answers.empty(); }));
  // The last value stored in the loop is now read back in place of the default seen at the start.
  EXPECT_EQ(answers, std::vector<std::string>{"first"});
}

TEST_F(OnRedis, DeeperWritesAndWholeKeysMapOntoHashesAndStrings) {
  REQUIRE_SHARED_SERVER(port);
  Outside outside(port, 3);
  ASSERT_TRUE(outside.Ok());
  outside.Command({"FLUSHDB"});
  Build(port, 3);
  engine::DatabaseReference root = RealtimeDatabase::RootReference();
  root.Child("scores").Child("kim").SetRawJsonValueAsync(R"({"userName":"kim","steps":1,"passedLVLs":1})");
  // One level below a record, the write replaces a single field: the read further down finds steps
  // 99, with the other fields and their order as they were.
  root.Child("scores").Child("kim").Child("steps").SetRawJsonValueAsync("99");
  root.Child("config").SetRawJsonValueAsync(R"({"a":1,"b":{"c":true}})");
  // The read is started with no frame after the writes, so its result also depends on the
  // operations being carried out in the order they were issued.
  auto read = root.Child("scores").Child("kim").GetValueAsync();
  ASSERT_TRUE(FramesUntil([&] { return read->IsCompleted(); }));
  ASSERT_FALSE(read->IsFaulted());
  EXPECT_EQ(read->Result().GetRawJsonValue(), R"({"userName":"kim","steps":99,"passedLVLs":1})");
  // An object written to a whole key becomes a hash with a field for each member, and the nested
  // object stays JSON text inside its field.
  EXPECT_EQ(outside.Command({"HGET", "config", "b"}), R"({"c":true})");
  // This path goes deeper than a hash field: b is the field, and c has to be picked out of the
  // JSON it holds.
  auto deep = root.Child("config").Child("b").Child("c").GetValueAsync();
  ASSERT_TRUE(FramesUntil([&] { return deep->IsCompleted(); }));
  EXPECT_EQ(deep->Result().ValueText(), "true");
  // Writing JSON null removes the key, so the read after it completes normally with a value that
  // does not exist.
  root.Child("config").SetRawJsonValueAsync("null");
  auto gone = root.Child("config").GetValueAsync();
  ASSERT_TRUE(FramesUntil([&] { return gone->IsCompleted(); }));
  EXPECT_FALSE(gone->Result().Exists());
}

TEST_F(OnRedis, ServerKilledMidPlayIsLoggedOnceAndWorksAgainWhenRestarted) {
  // A server of its own, because killing the shared one would break the cases running beside this
  // one.
  OwnServer server;
  if (!server.Available()) GTEST_SKIP() << "redis-server is not installed";
  ASSERT_TRUE(server.Start());
  RedisRealtimeDatabase::Options options;
  // Keeps the pause between attempts short, so the reconnection below fits easily within the five
  // seconds FramesUntil allows.
  options.retryMax = 0.5;
  Build(server.Port(), 0, options);
  core->SetScore("sam", 5, 1);
  // Proves the connection is up before the kill. What follows is then a lost connection, which is
  // logged differently from a server that was never reached.
  ASSERT_EQ(LoginTaken("sam"), 1);

  server.Kill();
  // Play goes on: frames keep coming, reads end without an answer, one warning in all.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(LoginTaken("sam"), -1);
  // A second of frames leaves time for several retries at pauses of at most 0.5 s, so the counts
  // below cover failed retries too.
  FramesUntil([] { return false; }, 1.0);
  EXPECT_EQ(log.Count("Realtime database: lost"), 1);
  EXPECT_EQ(log.Count("cannot reach"), 0) << "a retry that fails is not a new warning";
  EXPECT_FALSE(redis->IsConnected());

  ASSERT_TRUE(server.Start());  // a fresh, empty server on the same port
  ASSERT_TRUE(FramesUntil([&] { return redis->IsConnected(); }));
  EXPECT_EQ(log.Count("connected again"), 1);
  core->SetScore("sam", 9, 2);
  // The restarted server is empty, so a taken login can only come from the score written just
  // above.
  EXPECT_EQ(LoginTaken("sam"), 1);
  Outside outside(server.Port(), 0);
  // Changing the key from outside checks that notifications work again after the restart, not only
  // reads and writes.
  outside.Command({"SET", "adtype", "second"});
  ASSERT_TRUE(FramesUntil([&] { return !listener->keys.empty() && listener->keys.back() == "second"; }));
}

TEST_F(OnRedis, UnreachableOrSilentServerFailsReadsWithOneWarning) {
  // Nothing listens on a port just freed; a socket that listens and never answers stands for a hung server.
  const int closedPort = FreePort();
  // The kernel completes connections to a listening socket even if nobody accepts them, so
  // connecting succeeds here and only the reply never comes.
  int silent = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(silent, 8), 0);
  socklen_t size = sizeof address;
  // The port was left at 0, so bind picked a free one; this reads back which.
  getsockname(silent, reinterpret_cast<sockaddr*>(&address), &size);
  const int silentPort = ntohs(address.sin_port);

  for (int port : {closedPort, silentPort}) {
    SCOPED_TRACE(port);
    log.Clear();
    RedisRealtimeDatabase::Options options;
    // Short limits let each failed read end well within the wait in LoginTaken.
    options.commandTimeout = 0.2;
    options.connectTimeout = 0.2;
    Build(port, 0, options);
    core->SetScore("sam", 1, 1);  // dropped, not noticed
    EXPECT_EQ(LoginTaken("sam"), -1);
    // The second read fails like the first, yet the count below must still be one.
    EXPECT_EQ(LoginTaken("sam"), -1);
    EXPECT_EQ(log.Count("cannot reach"), 1);
    EXPECT_TRUE(listener->keys.empty());
    // The scene goes before the service that its parts use. Dropping the service as well makes the
    // next port start with a new connection state and a new warning.
    scene.reset();
    RealtimeDatabase::Use(nullptr);
  }
  close(silent);
}

TEST_F(OnRedis, TheSettingsChooseTheServerAndItsPasswordIsNeverLogged) {
  OwnServer server;
  if (!server.Available()) GTEST_SKIP() << "redis-server is not installed";
  const std::string password = "pw-Zq81-secret";
  ASSERT_TRUE(server.Start(password));
  struct Case {
    std::string password;
    bool works;
  };
  // Both rounds talk to the same server, so the password is the only thing that differs between
  // them.
  for (const Case& c : {Case{password, true}, Case{"wrong-pw-77", false}}) {
    SCOPED_TRACE(c.works);
    log.Clear();
    engine::Settings settings;
    settings.databaseServer = "redis://127.0.0.1:" + std::to_string(server.Port());
    settings.databasePassword = c.password;
    engine::Settings::Use(settings);
    RealtimeDatabase::Use(nullptr);  // the default opens again from the settings
    BuildScene();
    // Makes sure the settings really led to the Redis service, as the checks below would say
    // nothing about it otherwise.
    ASSERT_NE(dynamic_cast<RedisRealtimeDatabase*>(&RealtimeDatabase::Service()), nullptr);
    core->SetScore("sam", 1, 1);
    EXPECT_EQ(LoginTaken("sam"), c.works ? 1 : -1);
    if (!c.works) {
      EXPECT_EQ(log.Count("refused the password"), 1);
    }
    for (const auto& [level, text] : log.Lines()) {
      // Looks through all the lines logged in this round for the password it used, the refused one
      // included.
      EXPECT_EQ(text.find(c.password), std::string::npos) << text;
    }
    scene.reset();
  }
}

TEST_F(OnRedis, LeaderboardComesFromTheIndexKeptWithTheRecords) {
  REQUIRE_SHARED_SERVER(port);
  Outside outside(port, 5);
  ASSERT_TRUE(outside.Ok());
  outside.Command({"FLUSHDB"});
  Build(port, 5);
  core->SetScore("ann", 40, 9);
  core->SetScore("bob", 30, 9);
  core->SetScore("cat", 99, 12);
  core->SetScore("dan", 5, 3);
  core->SetScore("cat", 120, 2);  // a lower level later: cat's best stays 12
  auto board = RealtimeDatabase::Service().ReadLeaderboard(2, "dan");
  EXPECT_FALSE(board->IsCompleted()) << "never in the frame it started";
  ASSERT_TRUE(FramesUntil([&] { return board->IsCompleted(); }));
  ASSERT_FALSE(board->IsFaulted());
  using Row = engine::LeaderboardRow;
  // The best level decides the order, so 12 comes first even though that player's latest record
  // says 2. Two players share 9, and the one with 30 steps stands before the one with 40, who
  // falls outside the two rows asked for.
  EXPECT_EQ(board->Result().top,
            (std::vector<Row>{{1, "cat", "cat", 120, 2, 12}, {2, "bob", "bob", 30, 9, 9}}));
  // The player's own row comes with its true rank, 4, although only two rows were asked for.
  EXPECT_EQ(board->Result().own, (Row{4, "dan", "dan", 5, 3, 3}));
  EXPECT_EQ(board->Result().total, 4);
  // Five scores were written for four logins: a second score updates the login's entry in the
  // index and adds none.
  EXPECT_EQ(outside.Command({"ZCARD", "rank$scores"}), "4");
}

TEST_F(OnRedis, RepliesLargerThanTheirPathCanHoldFailWithOneWarningWhileTheScoreTableStillArrives) {
  REQUIRE_SHARED_SERVER(port);
  Outside outside(port, 6);
  ASSERT_TRUE(outside.Ok());
  outside.Command({"FLUSHDB"});
  outside.Command({"SET", "adtype", std::string(2 * 1024 * 1024, 'x')});
  // A score table of 3 MB: more than any single value may be, well within what the table may be.
  const std::string pad(15000, 'p');
  for (int i = 0; i < 200; ++i) {
    const std::string login = std::string("p").append(std::to_string(i));
    outside.Command({"HSET", "scores", login,
                     R"({"userName":")" + login + R"(","steps":1,"passedLVLs":1,"pad":")" + pad + "\"}"});
  }
  Build(port, 6);
  std::vector<std::string> answers;
  // Each read runs to its end before the next starts, so the single warning expected below covers
  // three separate failures.
  for (int i = 0; i < 3; ++i) {
    engine::RoutineId id =
        host->StartRoutine(core->GetAdsSettings([&](const std::string& key) { answers.push_back(key); }));
    FramesUntil([&] { return !scene->IsRoutineRunning(id); });
  }
  EXPECT_TRUE(answers.empty()) << "the read fails; the ad service keeps its provider";
  EXPECT_EQ(log.Count("\"adtype\" not read"), 1);
  EXPECT_TRUE(listener->keys.empty());
  size_t records = 0;
  bool answered = false;
  host->StartRoutine(core->GetScoreDataAll([&](const std::vector<UserData>& r) {
    records = r.size();
    answered = true;
  }));
  ASSERT_TRUE(FramesUntil([&] { return answered; }));
  // All 200 records arrive on a table larger than the single value that was refused, so the two
  // limits are checked apart.
  EXPECT_EQ(records, 200u);
  EXPECT_EQ(log.Count("Realtime database: lost"), 0) << "a refused reply is not an outage";
}

// A server of the test's own that misbehaves: answers a byte every 0.4 s, or answers the first command
// of every connection and then hangs up.
class BadServer {
 public:
  enum class Kind { Trickle, HangUp };
  explicit BadServer(Kind kind) : kind_(kind) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd_, 64);
    socklen_t size = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    // Started last, because the thread uses the listening socket at once. The port is known and
    // connections are taken in by the time the constructor returns.
    thread_ = std::thread([this] { Serve(); });
  }
  ~BadServer() {
    // The socket is closed only after the join, since the thread polls it until it sees the flag.
    // The join can take a couple of seconds if the thread is waiting for a client.
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  int Port() const { return port_; }
  int Accepted() const { return accepted_; }

 private:
  void Serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The 50 ms limit brings the loop back to the stop flag even when no client comes.
      if (poll(&p, 1, 50) <= 0) continue;
      const int client = accept(fd_, nullptr, nullptr);
      if (client < 0) continue;
      ++accepted_;
      char buffer[4096];
      pollfd c{client, POLLIN, 0};
      // The content is not looked at: whatever arrives first gets the same answer. Clients are
      // served one at a time, and the others wait in the listen queue.
      if (poll(&c, 1, 2000) > 0 && recv(client, buffer, sizeof buffer, 0) > 0) {
        const std::string answer = "+PONG\r\n";
        if (kind_ == Kind::HangUp) {
          // MSG_NOSIGNAL matters because sending to a client that has already gone would otherwise
          // raise SIGPIPE and end the whole test process.
          send(client, answer.data(), answer.size(), MSG_NOSIGNAL);
          // Waits for the next command, or for the client to leave, so the connection breaks after
          // a good first answer and not during it.
          if (poll(&c, 1, 2000) > 0) recv(client, buffer, sizeof buffer, 0);
        } else {
          // Seven bytes at 0.4 s each take about 2.8 s. Every gap is shorter than the test's 0.5 s
          // command timeout, so only a limit on the whole reply can end the read in time.
          for (size_t i = 0; i < answer.size() && !stop_; ++i) {
            send(client, answer.data() + i, 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
          }
        }
      }
      close(client);
    }
  }
  Kind kind_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  // Counted on the server's thread and read from the test's, hence atomic.
  std::atomic<int> accepted_{0};
  std::thread thread_;
};

TEST_F(OnRedis, ATricklingServerTimesOutAndAServerThatHangsUpIsOneWarningWithBackoff) {
  {
    BadServer trickle(BadServer::Kind::Trickle);
    RedisRealtimeDatabase::Options options;
    options.commandTimeout = 0.5;
    Build(trickle.Port(), 0, options);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LoginTaken("sam"), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(log.Count("timed out"), 1);
    // This is the system's text for a receive that ran out of time; the log should give the
    // timeout in plain words instead.
    EXPECT_EQ(log.Count("Resource temporarily unavailable"), 0);
    scene.reset();
    RealtimeDatabase::Use(nullptr);
  }
  log.Clear();
  BadServer hangUp(BadServer::Kind::HangUp);
  Build(hangUp.Port(), 0);  // retries from 0.25 s, doubling up to 2 s
  // With pauses of 0.25, 0.5, 1 and 2 s, attempts start at about 0, 0.25, 0.75, 1.75 and 3.75 s.
  // Five attempts make ten connections, within the limit of 12 below.
  FramesUntil([] { return false; }, 4.0);
  int warnings = 0;
  for (const auto& [level, text] : log.Lines()) warnings += level == engine::LogLevel::Warning;
  EXPECT_EQ(warnings, 1);
  EXPECT_LE(log.Lines().size(), 3u) << "connected, lost, and nothing more while it keeps failing";
  // Each attempt opens two connections; without the backoff it would be 16 attempts in 4 s.
  EXPECT_LE(hangUp.Accepted(), 12);
}

TEST_F(OnRedis, ADirectServerOffLoopbackIsWarnedAboutOnceAtStart) {
  // The second address lies in a block reserved for documentation, so it is off loopback without
  // belonging to a real host.
  for (const char* address : {"redis://127.0.0.1:1", "redis://192.0.2.1:6379"}) {
    SCOPED_TRACE(address);
    log.Clear();
    engine::Settings settings;
    settings.databaseServer = address;
    engine::Settings::Use(settings);
    RealtimeDatabase::Use(nullptr);
    // The service is opened, fetched again and polled once, and the warning must still come only
    // once.
    RealtimeDatabase::Service();
    RealtimeDatabase::Service().Poll();
    EXPECT_EQ(log.Count("trusted network only"),
              std::string(address).find("192.0.2.1") != std::string::npos ? 1 : 0);
    RealtimeDatabase::Use(nullptr);
  }
  // The settings are shared by the whole process, so later cases would otherwise start with this
  // server.
  engine::Settings::Reset();
}

// The whole game scene: the server goes away in the middle of level 1, the level is played to its end
// and the next one starts; once the server is back the next completed level is written again.
TEST(GameOnRedis, PlaysOnWhileTheServerIsGoneAndWritesRecordsAgainWhenItIsBack) {
  OwnServer server;
  if (!server.Available()) GTEST_SKIP() << "redis-server is not installed";
  ASSERT_TRUE(server.Start());
  engine::MemoryLogSink log;
  engine::Debug::AddSink(&log);
  engine::RuntimeScope launch(velmora::test::Options());
  // Stored before the scene loads, so that the game starts with this login and writes its records
  // under it.
  engine::PlayerPrefs::SetString("login", "sam");
  RedisAddress address;
  address.host = "127.0.0.1";
  address.port = server.Port();
  RedisRealtimeDatabase::Options options;
  options.retryMax = 0.3;
  auto owned = std::make_unique<RedisRealtimeDatabase>(address, options);
  RedisRealtimeDatabase* redis = owned.get();
  RealtimeDatabase::Use(std::move(owned));
  {
    engine::HeadlessBackend backend;
    RegisterScenes();
    engine::SceneManager::LoadNow(0);
    backend.Step(3);
    ASSERT_NE(PlayerStat::Player(), nullptr);
    auto stepUntil = [&](const std::function<bool()>& done) {
      // Up to 2500 steps with 2 ms of sleep give the server at least five seconds of real time,
      // while the game runs on frame by frame.
      for (int i = 0; i < 2500 && !done(); ++i) {
        backend.Step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      return done();
    };
    ASSERT_TRUE(stepUntil([&] { return redis->IsConnected(); }));

    server.Kill();
    auto tap = [&](int bottle) {
      engine::Vector2 screen;
      std::string error;
      // An ASSERT in a lambda leaves only the lambda, so a bottle that isn't found fails the test
      // but does not stop the moves after it.
      ASSERT_TRUE(SimBottleScreenPoint(bottle, screen, error)) << error;
      backend.TapScreen(screen);
      backend.Step(1);
    };
    // Three pours win level 1. The 60 frames after each let it finish before the next tap.
    for (auto [from, to] : {std::pair{0, 2}, std::pair{1, 2}, std::pair{1, 0}}) {
      tap(from);
      tap(to);
      backend.Step(60);
    }
    backend.Step(120);
    engine::GameObject* next = engine::SceneManager::Current()->Find("NextLevelButton");
    ASSERT_NE(next, nullptr) << "level 1 is not won";
    next->GetComponent<engine::Button>()->Press();
    backend.Step(1);
    EXPECT_EQ(PlayerStat::Player()->CurrentLVL(), 2);
    // The loss has to be noticed before the restart, or the reconnection awaited below could be
    // mistaken for the old connection.
    ASSERT_TRUE(stepUntil([&] { return log.Count("Realtime database: lost") == 1; }));

    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(stepUntil([&] { return redis->IsConnected(); }));
    PlayerStat::Player()->NextLVL();  // what the level-complete panel's button ends in
    Outside outside(server.Port(), 0);
    ASSERT_TRUE(stepUntil([&] { return !outside.Command({"HGET", "scores", "sam"}).empty(); }));
    // The three steps were made while the server was away, so the game kept them itself. Two
    // levels are passed: the one played and the NextLVL call above. The restarted server began
    // empty, so this record was written after the reconnection.
    EXPECT_EQ(outside.Command({"HGET", "scores", "sam"}), R"({"userName":"sam","steps":3,"passedLVLs":2})");
    EXPECT_EQ(log.Count("Realtime database: lost"), 1);
    EXPECT_EQ(log.Count("cannot reach"), 0);
    engine::SceneManager::Clear();  // while the backend is still there
  }
  engine::Debug::RemoveSink(&log);
}

}  // namespace
