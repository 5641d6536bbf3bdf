// The online service (velmora-server) on a real stack: a Redis primary with a replica, three sentinels
// and two service processes, all on loopback (the ctest fixture's, or a test's own for the cases that
// kill a part). The rules, the claim race, the leaderboard against a plain sort, the adtype stream, the
// game's backend, the game played to a win, a service restarted and a failover of the primary.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/SimDriver.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/InputField.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/PreferencesStore.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/services/ServiceRealtimeDatabase.h"
#include "progression/PlayerStat.h"
#include "scene/HeadlessGame.h"
#include "scene/Scenes.h"
#include "services/OnlineDataCore.h"
#include "tests/redis/RedisProcess.h"
#include "tests/server/ServerStack.h"

using namespace velmora;
using engine::Json;
using engine::RealtimeDatabase;
using engine::ServiceRealtimeDatabase;
using velmora::servertest::OwnedStack;
using velmora::servertest::OwnService;
using velmora::servertest::Reply;
using velmora::servertest::Send;
using velmora::servertest::Stack;

namespace {

// Declares `stack` in the test's own body, and GTEST_SKIP returns from that body, so this belongs
// at the top level of a test and not in a helper. The caller's semicolon ends the message.
#define REQUIRE_STACK(stack)           \
  const Stack stack = Stack::Shared(); \
  if (!stack.Up())                     \
  GTEST_SKIP() << "the service stack is not there (redis-server, redis-sentinel or velmora-server missing)"

// Logins of their own for every test process, so cases can share the stack and run side by side.
std::string Unique(const std::string& name) {
  // Made once per process: Unique("net") gives the same string each time within a run, while the
  // pid sets apart processes that run at the same time.
  static const std::string run =
      std::to_string(getpid()) + "-" +
      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 100000);
  return name + "-" + run;
}

// The same text serves as the request body and as the expected answer of a GET, so the service has
// to hand a record back in exactly this compact form.
std::string Record(const std::string& login, long long steps, long long level) {
  return engine::ToCompactJson(Json{{"userName", login}, {"steps", steps}, {"passedLVLs", level}});
}

std::string TokenOf(const Reply& reply) {
  Json body;
  std::string error;
  // A refusal, a body that is not JSON and a success without a token all give "", so callers can
  // test for a token without looking at the status first.
  if (!engine::ParseJson(reply.body, body, error) || !body.is_object() || !body.contains("token")) return "";
  return body["token"].get<std::string>();
}

std::string DataPath(const std::string& path) {
  return "/v1/data/" + path;
}

TEST(Service, RefusesWhatTheRulesDoNotAllowWithAClearStatus) {
  REQUIRE_STACK(stack);
  const int port = stack.Port("service1");
  const std::string owner = Unique("rules");
  const std::string other = Unique("rules-other");
  // A write without a token to a free login claims it: the answer is 201 and carries the token
  // that later writes need.
  const Reply claim = Send(port, "PUT", DataPath("scores/" + owner), Record(owner, 1, 1));
  ASSERT_EQ(claim.status, 201) << claim.body;
  const std::string token = TokenOf(claim);
  ASSERT_EQ(token.size(), 64u);
  // A genuine token, but of another record: it shows that the check is on who owns the login and
  // not just on the token's form.
  const std::string foreign = TokenOf(Send(port, "PUT", DataPath("scores/" + other), Record(other, 1, 1)));
  ASSERT_FALSE(foreign.empty());

  // The brackets balance, so this is well-formed JSON, 40 arrays deep.
  const std::string deep = std::string(40, '[') + std::string(40, ']');
  struct Case {
    const char* what;
    std::string method, path, body, token;
    int status;
  };
  const std::string mine = DataPath("scores/" + owner);
  // The statuses tell the causes apart: 401 for a missing token, 403 for one that does not fit or
  // a key that is closed, 400 for a malformed body, key or parameter, 413 for size. Edge values:
  // 18446744073709551615 is 2^64 - 1, which fits an unsigned 64-bit number but not a signed one;
  // 20000 spaces before a good record exceed 16384 bytes by size alone; %24 is an encoded dollar
  // sign, so the login asked for is "a$b".
  const std::vector<Case> cases = {
      {"no token", "PUT", mine, Record(owner, 2, 2), "", 401},
      {"a made-up token", "PUT", mine, Record(owner, 2, 2), std::string(64, '0'), 403},
      {"another login's token", "PUT", mine, Record(owner, 2, 2), foreign, 403},
      {"a short token", "PUT", mine, Record(owner, 2, 2), "x", 403},
      {"userName of another login", "PUT", mine, Record(other, 2, 2), token, 400},
      {"a fourth member", "PUT", mine,
       R"({"userName":")" + owner + R"(","steps":1,"passedLVLs":1,"coins":9})", token, 400},
      {"a member missing", "PUT", mine, R"({"userName":")" + owner + R"(","steps":1})", token, 400},
      {"negative steps", "PUT", mine, Record(owner, -1, 2), token, 400},
      {"a level out of range", "PUT", mine, Record(owner, 1, 10000000), token, 400},
      {"steps as text", "PUT", mine, R"({"userName":")" + owner + R"(","steps":"5","passedLVLs":1})", token,
       400},
      {"steps with a fraction", "PUT", mine, R"({"userName":")" + owner + R"(","steps":1.5,"passedLVLs":1})",
       token, 400},
      {"steps past 64 bits", "PUT", mine,
       R"({"userName":")" + owner + R"(","steps":18446744073709551615,"passedLVLs":1})", token, 400},
      {"not JSON", "PUT", mine, "{\"userName\":", token, 400},
      {"nested without end", "PUT", mine, deep, token, 400},
      {"a body over 16 KB", "PUT", mine, std::string(20000, ' ') + Record(owner, 1, 1), token, 413},
      {"the provider key", "PUT", DataPath("adtype"), "\"second\"", "", 401},
      {"the provider key with a record's token", "PUT", DataPath("adtype"), "\"second\"", token, 403},
      {"the whole score table", "PUT", DataPath("scores"), "{}", token, 403},
      {"a member of a record", "PUT", mine + "/steps", "5", token, 403},
      {"another top-level key", "PUT", DataPath("config"), "1", "", 403},
      {"reading another key", "GET", DataPath("config"), "", "", 403},
      {"a key with a dot", "GET", DataPath("scores/a.b"), "", "", 400},
      {"an empty key", "GET", DataPath("scores//steps"), "", "", 400},
      {"an unknown resource", "GET", "/v2/anything", "", "", 404},
      {"DELETE", "DELETE", mine, "", token, 405},
      {"POST", "POST", mine, Record(owner, 2, 2), token, 405},
      {"count 0", "GET", "/v1/leaderboard?count=0", "", "", 400},
      {"count 101", "GET", "/v1/leaderboard?count=101", "", "", 400},
      {"count as text", "GET", "/v1/leaderboard?count=ten", "", "", 400},
      {"a bad own login", "GET", "/v1/leaderboard?login=a%24b", "", "", 400},
      {"an unknown parameter", "GET", "/v1/leaderboard?sort=steps", "", "", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Reply reply = Send(port, c.method, c.path, c.body, c.token);
    EXPECT_EQ(reply.status, c.status) << reply.body;
    // An oversized body is judged by its status alone; the other refusals must also explain
    // themselves in a JSON "error" member.
    if (c.status != 413) {
      EXPECT_NE(reply.body.find("\"error\""), std::string::npos) << reply.body;
    }
  }
  // Nothing of that reached the record; its owner still writes it, through either process.
  EXPECT_EQ(Send(port, "GET", mine).body, Record(owner, 1, 1));
  // The token was handed out by the first process and is accepted by the second, so claims are
  // shared state and not the memory of one process.
  EXPECT_EQ(Send(stack.Port("service2"), "PUT", mine, Record(owner, 7, 3), token).status, 200);
  EXPECT_EQ(Send(port, "GET", mine).body, Record(owner, 7, 3));
  // A member can be read by its own path, although the table above shows that writing to it is
  // refused.
  EXPECT_EQ(Send(port, "GET", mine + "/passedLVLs").body, "3");
  // A record that does not exist reads as JSON null, not as an error text.
  EXPECT_EQ(Send(port, "GET", DataPath("scores/" + Unique("nobody"))).body, "null");
}

TEST(Service, TwoGamesClaimingOneFreeLoginAtOnceExactlyOneWins) {
  REQUIRE_STACK(stack);
  const int ports[2] = {stack.Port("service1"), stack.Port("service2")};
  // One round could pass by luck of timing; each further one uses a fresh login, since a claimed
  // one cannot be raced for again.
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    const std::string login = Unique("race" + std::to_string(round));
    Reply replies[2];
    // Holds both threads until the second has arrived, so thread start-up time does not decide the
    // race.
    std::latch go(2);
    std::vector<std::thread> games;
    for (int i = 0; i < 2; ++i) {
      games.emplace_back([&, i] {
        go.arrive_and_wait();
        // Each thread writes its own element and the main thread reads after join, so no lock is
        // needed. The record holds the thread's number, which later shows whose write was stored.
        replies[i] = Send(ports[i], "PUT", DataPath("scores/" + login), Record(login, i, i));
      });
    }
    for (auto& game : games) game.join();
    // Holds for the bad outcomes too: with no 201 at all the winner is taken to be 1 and the next
    // check fails; with two of them it is 0 and the 401 check fails.
    const int winner = replies[0].status == 201 ? 0 : 1;
    EXPECT_EQ(replies[winner].status, 201);
    EXPECT_EQ(replies[1 - winner].status, 401) << replies[1 - winner].body;
    // The stored steps and level must be the winner's number, so the refused request left no trace
    // in the record.
    EXPECT_EQ(Send(ports[0], "GET", DataPath("scores/" + login)).body, Record(login, winner, winner));
    // The winner's token works on both processes; the loser has none.
    EXPECT_EQ(Send(ports[1 - winner], "PUT", DataPath("scores/" + login), Record(login, 9, 9),
                   TokenOf(replies[winner]))
                  .status,
              200);
  }
}

TEST(Service, LeaderboardAnswersAsAPlainSortOfTheSameRecords) {
  // A Redis of its own keeps other tests' records out of the ranking, so the totals and ranks
  // below can be exact.
  velmora::redistest::OwnServer redis;
  if (!redis.Available()) GTEST_SKIP() << "redis-server is not installed";
  ASSERT_TRUE(redis.Start());
  OwnService service(
      {"--redis", "redis://127.0.0.1:" + std::to_string(redis.Port()), "--claims-per-minute", "100000"});
  ASSERT_TRUE(service.Start());
  const int port = service.Port();

  struct Row {
    std::string login;
    long long best = 0, steps = 0, level = 0;
  };
  std::vector<Row> rows;
  std::map<std::string, std::string> tokens;
  // A fixed seed gives the same rows on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int i = 0; i < 120; ++i) {
    Row row;
    // The numbers are not padded, so logins sort as text: rows 9 and 16 become "p2-9" and "p2-16",
    // and "p2-16" comes first because '1' is below '9'.
    row.login = "p" + std::to_string(i % 7) + "-" + std::to_string(i);
    row.level = random() % 25;  // many ties on the level
    row.steps = random() % 6;   // and on the steps, so the login decides
    // The first write sets the best level; the second pass below can only lower the level, so this
    // value stays right.
    row.best = row.level;
    const Reply reply =
        Send(port, "PUT", DataPath("scores/" + row.login), Record(row.login, row.steps, row.level));
    ASSERT_EQ(reply.status, 201) << reply.body;
    tokens[row.login] = TokenOf(reply);
    rows.push_back(row);
  }
  // Some fall back to a lower level later: the best level stays, the steps are the record's.
  for (int i = 0; i < 120; i += 3) {
    Row& row = rows[i];
    // With level 9 and 4 steps the row becomes level 4 with 104 steps, while its best stays 9. It
    // must then rank by 9 but be shown with the new steps and level.
    row.level = row.level / 2;
    row.steps += 100;
    ASSERT_EQ(Send(port, "PUT", DataPath("scores/" + row.login), Record(row.login, row.steps, row.level),
                   tokens[row.login])
                  .status,
              200);
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    // Swapping a and b in the first place alone makes the best level fall while steps and login
    // rise: best 24 with 2 steps comes before best 24 with 5 steps, and equal steps go by login.
    return std::tie(b.best, a.steps, a.login) < std::tie(a.best, b.steps, b.login);
  });
  // Positions in the sorted rows: the first, the last inside a top ten, the first outside it, one
  // in the middle and the last of all. Positions count from 0 and ranks from 1, hence own + 1
  // below.
  for (const int own : {0, 9, 10, 57, 119}) {
    SCOPED_TRACE(own);
    const Reply reply = Send(port, "GET", "/v1/leaderboard?count=10&login=" + rows[own].login);
    ASSERT_EQ(reply.status, 200);
    Json board;
    std::string error;
    ASSERT_TRUE(engine::ParseJson(reply.body, board, error)) << error;
    // The total counts all records, not the ten that were asked for.
    EXPECT_EQ(board["total"], 120);
    ASSERT_EQ(board["top"].size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
      EXPECT_EQ(board["top"][i]["login"], rows[i].login) << i;
      EXPECT_EQ(board["top"][i]["rank"], i + 1);
      EXPECT_EQ(board["top"][i]["bestLevel"], rows[i].best);
      EXPECT_EQ(board["top"][i]["steps"], rows[i].steps);
      EXPECT_EQ(board["top"][i]["passedLVLs"], rows[i].level);
    }
    EXPECT_EQ(board["own"]["login"], rows[own].login);
    EXPECT_EQ(board["own"]["rank"], own + 1);
  }
  const Reply nobody = Send(port, "GET", "/v1/leaderboard?count=3&login=nobody");
  // An unknown login is not an error: the table is still answered, with no own row.
  EXPECT_NE(nobody.body.find("\"own\":null"), std::string::npos) << nobody.body;

  // A record from before the service (no claim, not in the index): `admin reindex` ranks it, and the
  // first write for its login through the service claims it.
  velmora::redistest::Outside outside(redis.Port(), 0);
  // Written straight to Redis, past the service, so no token is made and no index entry either.
  outside.Command({"HSET", "scores", "elder", Record("elder", 1, 600)});
  // Has negative steps and no passedLVLs. The reindex must pass over it and still exit with 0: the
  // total below is 121, the 120 rows plus "elder".
  outside.Command({"HSET", "scores", "broken", R"({"userName":"broken","steps":-5})"});
  ASSERT_EQ(velmora::servertest::RunScript({VELMORA_SERVER_PATH, "--redis",
                                            "redis://127.0.0.1:" + std::to_string(redis.Port()), "admin",
                                            "reindex"}),
            0);
  // Level 600 beats every generated row, as those stop at 24, so "elder" must come first.
  const Reply elder = Send(port, "GET", "/v1/leaderboard?count=1&login=elder");
  EXPECT_NE(elder.body.find(R"("top":[{"rank":1,"login":"elder")"), std::string::npos) << elder.body;
  EXPECT_NE(elder.body.find(R"("total":121)"), std::string::npos) << elder.body;
  // Being ranked is not being claimed: the first write without a token still gets 201, and the
  // next one without a token gets 401.
  const Reply claim = Send(port, "PUT", DataPath("scores/elder"), Record("elder", 2, 601));
  EXPECT_EQ(claim.status, 201) << claim.body;
  EXPECT_EQ(Send(port, "PUT", DataPath("scores/elder"), Record("elder", 3, 602)).status, 401);
}

TEST(Service, AdtypeSetByTheAdminCommandReachesFollowersOfBothProcesses) {
  REQUIRE_STACK(stack);
  // A value no earlier run can have left behind, so a follower cannot count a stale one.
  const std::string value = Unique("net");
  std::atomic<int> seen{0};
  std::vector<std::unique_ptr<httplib::Client>> clients;
  std::vector<std::thread> followers;
  for (const char* name : {"service1", "service2"}) {
    clients.push_back(std::make_unique<httplib::Client>("127.0.0.1", stack.Port(name)));
    httplib::Client* client = clients.back().get();
    // Longer than the 10 seconds allowed below, so a quiet stream does not time out while the test
    // still waits for the value.
    client->set_read_timeout(20, 0);
    followers.emplace_back([client, &seen, value] {
      std::string stream;
      bool counted = false;
      // Blocks this thread for as long as the stream lives; the callback runs for each piece that
      // arrives.
      client->Get("/v1/events/adtype", [&](const char* data, size_t size) {
        stream.append(data, size);
        // Pieces need not match events, so the search runs over all text so far. The blank line at
        // the end makes sure the event is complete.
        if (!counted && stream.find("data: \"" + value + "\"\n\n") != std::string::npos) {
          counted = true;
          ++seen;
        }
        // Returning false makes the client drop the connection, which ends Get and lets the thread
        // finish.
        return !counted;
      });
    });
  }
  // Time for both followers to open their streams before the value is changed.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(velmora::servertest::RunScript(
                {VELMORA_SERVER_PATH, "--sentinels", stack.Sentinels(), "admin", "set-adtype", value}),
            0);
  while (seen < 2 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(seen, 2);
  // Breaks the stream of a follower that did not see the value in time; join would otherwise wait
  // for its read to end.
  for (auto& client : clients) client->stop();
  for (auto& follower : followers) follower.join();
  EXPECT_EQ(Send(stack.Port("service1"), "GET", DataPath("adtype")).body, "\"" + value + "\"");
  // A bad admin command says how it is used.
  EXPECT_NE(velmora::servertest::RunScript({VELMORA_SERVER_PATH, "admin", "set-everything"}), 0);
}

// A page may call the service only from an origin listed in its settings: that origin is echoed (never
// "*"), the preflight allows the Authorization header the token travels in, and any other page gets no
// grant at all. With no origins set, no page gets one.
TEST(Service, CrossOriginCallersAreAnsweredOnlyForListedPages) {
  REQUIRE_STACK(stack);
  const std::string page = "http://127.0.0.1:5173";
  OwnService service(
      {"--sentinels", stack.Sentinels(), "--cors-origins", page + ",https://play.example.org"});
  ASSERT_TRUE(service.Start());
  // The same service without the origins setting, to show that the grant comes from the list.
  OwnService closed({"--sentinels", stack.Sentinels()});
  ASSERT_TRUE(closed.Start());

  // Sends what a browser would: an Origin header, and for a preflight also the method and headers
  // the page means to use. The PUT itself is not sent.
  auto ask = [](int port, const std::string& method, const std::string& origin) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(2, 0);
    client.set_read_timeout(5, 0);
    httplib::Headers headers{{"Origin", origin}};
    if (method == "OPTIONS") {
      headers.emplace("Access-Control-Request-Method", "PUT");
      headers.emplace("Access-Control-Request-Headers", "authorization, content-type");
      return client.Options("/v1/data/scores/someone", headers);
    }
    return client.Get("/v1/data/adtype", headers);
  };

  // A preflight carries no token, so it has to be answered without one; 204 is a success with no
  // body.
  httplib::Result preflight = ask(service.Port(), "OPTIONS", page);
  ASSERT_TRUE(preflight);
  EXPECT_EQ(preflight->status, 204);
  EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), page);
  EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Headers").find("Authorization"),
            std::string::npos);
  EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("PUT"), std::string::npos);

  httplib::Result read = ask(service.Port(), "GET", page);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->status, 200);
  EXPECT_EQ(read->get_header_value("Access-Control-Allow-Origin"), page);
  // Vary tells a cache that the answer depends on the Origin header; without it a grant made for
  // one page could be replayed to another.
  EXPECT_NE(read->get_header_value("Vary").find("Origin"), std::string::npos);

  // A page not listed (a prefix of a listed one is not listed) and a service with no origins set.
  for (const auto& [port, origin] :
       std::vector<std::pair<int, std::string>>{{service.Port(), "http://127.0.0.1:5174"},
                                                {service.Port(), "https://play.example.org.evil.test"},
                                                {service.Port(), "null"},
                                                {closed.Port(), page}}) {
    // Origins must match as a whole: the cases are a different port, a host name that merely
    // begins with a listed one, the "null" that browsers send for a page without an origin of its
    // own, and a listed page asking the service that has no list.
    for (const std::string method : {"OPTIONS", "GET"}) {
      httplib::Result answer = ask(port, method, origin);
      // Refusing a page means leaving out the grant headers, not dropping the request: an answer
      // still has to arrive, and the browser keeps it from the page.
      ASSERT_TRUE(answer) << origin;
      EXPECT_FALSE(answer->has_header("Access-Control-Allow-Origin")) << method << " " << origin;
      EXPECT_FALSE(answer->has_header("Access-Control-Allow-Headers")) << method << " " << origin;
    }
  }

  // A wildcard or a path is not an origin.
  EXPECT_NE(velmora::servertest::RunScript({VELMORA_SERVER_PATH, "--cors-origins", "*"}), 0);
  EXPECT_NE(velmora::servertest::RunScript({VELMORA_SERVER_PATH, "--cors-origins", "https://a.test/x"}), 0);
}

TEST(Service, PlainListenerOffLoopbackIsRefusedUnlessAProxyTerminatesTls) {
  // RunScript waits for the command to end, so these cases count on the server leaving at once
  // with an error instead of serving. Port 0 asks for any free port, so a port in use cannot be
  // the cause of the failure.
  EXPECT_NE(velmora::servertest::RunScript({VELMORA_SERVER_PATH, "--listen", "0.0.0.0:0"}), 0);
  // A certificate without a key, whose file does not exist either.
  EXPECT_NE(velmora::servertest::RunScript({VELMORA_SERVER_PATH, "--tls-cert", "/nonexistent.pem"}), 0);
  EXPECT_NE(velmora::servertest::RunScript({VELMORA_SERVER_PATH, "--listen", "nohost"}), 0);
}

// TLS where a certificate is configured; the game's client checks the certificate, so a service whose
// certificate no authority signed is refused (one warning), while a client that trusts it gets through.
TEST(Service, ServesTlsAndTheGameRefusesACertificateItCannotCheck) {
  REQUIRE_STACK(stack);
  char pattern[] = "/tmp/velmora-tls-XXXXXX";
  // mkdtemp returns a pointer into `pattern`, so `dir` is good for as long as that array lives.
  const char* dir = mkdtemp(pattern);
  ASSERT_NE(dir, nullptr);
  const std::string cert = std::string(dir) + "/cert.pem", key = std::string(dir) + "/key.pem";
  // Makes a self-signed certificate for the address the clients connect to, good for one day;
  // "-nodes" leaves the key unencrypted, so the server can load it without a passphrase.
  if (velmora::servertest::RunScript({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj",
                                      "/CN=127.0.0.1", "-days", "1", "-keyout", key, "-out", cert}) != 0)
    GTEST_SKIP() << "openssl cannot make a certificate here";
  {
    // The inner block ends this service before the folder with its certificate and key is removed.
    OwnService service({"--sentinels", stack.Sentinels(), "--tls-cert", cert, "--tls-key", key});
    ASSERT_TRUE(service.Start());
    httplib::SSLClient trusting("127.0.0.1", service.Port());
    // A self-signed certificate is its own issuer, so naming it as the authority is what lets the
    // check succeed with verification switched on.
    trusting.set_ca_cert_path(cert.c_str());
    trusting.enable_server_certificate_verification(true);
    httplib::Result health = trusting.Get("/v1/health");
    ASSERT_TRUE(health) << "TLS answer";
    EXPECT_EQ(health->status, 200);
    // Plain HTTP meets a listener that expects a TLS handshake, so no HTTP answer can be read and
    // Send gives status 0.
    EXPECT_EQ(Send(service.Port(), "GET", "/v1/health").status, 0) << "no plain HTTP on a TLS listener";

    engine::MemoryLogSink log;
    engine::Debug::AddSink(&log);
    engine::Time::Reset();
    engine::DatabaseAddress address;
    address.kind = engine::DatabaseAddress::Kind::Https;
    address.host = "127.0.0.1";
    address.port = service.Port();
    // This client is told nothing of the certificate, so it stands where a player's game would.
    ServiceRealtimeDatabase game(address);
    std::shared_ptr<engine::DatabaseRead> read = game.Read({"adtype"});
    // No engine loop runs here: the test moves game time and polls by hand. The sleep gives the
    // network real time, and 2000 rounds of 2 ms allow at least 4 seconds.
    for (int i = 0; i < 2000 && !read->IsCompleted(); ++i) {
      engine::Time::Advance(engine::Time::kFixedStep);
      game.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The read has to end as failed; one left pending would keep its caller waiting.
    EXPECT_TRUE(read->IsFaulted());
    EXPECT_EQ(log.Count("cannot reach"), 1);
    EXPECT_EQ(log.Count("certificate"), 1);
    // The sink is a local variable that the logger knows by pointer, so it must be taken out
    // before it goes.
    engine::Debug::RemoveSink(&log);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

// Has no behaviour of its own; a routine needs a component to run on, and this is it.
class Host : public engine::Component {};

class AdsListener : public engine::Component {
 public:
  // Keeps each value in order of arrival, so a test can ask both for the latest one and whether
  // there was any.
  void OnAdsType(std::string key) { keys.push_back(std::move(key)); }
  std::vector<std::string> keys;
};

// The game's part that talks to the database, over the service's backend.
class OnService : public ::testing::Test {
 protected:
  void SetUp() override { engine::Debug::AddSink(&log); }
  void TearDown() override {
    // The scene goes first, while the sink is still attached, so what its components log on the
    // way out meets a live sink.
    scene.reset();
    engine::Debug::RemoveSink(&log);
  }
  void Build(int port, ServiceRealtimeDatabase::Options options = {}) {
    engine::DatabaseAddress address;
    address.kind = engine::DatabaseAddress::Kind::Http;
    address.host = "127.0.0.1";
    address.port = port;
    auto owned = std::make_unique<ServiceRealtimeDatabase>(address, options);
    // Ownership moves away on the next line; this plain pointer is good until
    // RealtimeDatabase::Use is called again, as a second Build does.
    backend = owned.get();
    // Put in place before the scene has any component, so the components created below find this
    // backend from the start.
    RealtimeDatabase::Use(std::move(owned));
    scene = std::make_unique<engine::Scene>();
    core = scene->CreateObject("GameManagers")->AddComponent<OnlineDataCore>();
    host = scene->CreateObject("Host")->AddComponent<Host>();
    listener = scene->CreateObject("Ads")->AddComponent<AdsListener>();
    core->SubsribeToAdsUpdate(engine::Action<std::string>::Bind<&AdsListener::OnAdsType>(listener));
  }
  // Runs frames at a fixed game step but measures the limit in real time, because the service
  // answers in real time. The condition is tested after a frame, so at least one runs. A condition
  // that stays false turns this into "play on for that many seconds"; the tests use it to give
  // unwanted warnings a chance to appear.
  bool FramesUntil(const std::function<bool()>& done, double seconds = 8) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      scene->Frame(engine::Time::kFixedStep);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // Three answers: 1 for taken, 0 for free, and -1 when the routine called nothing back, which is
  // how an unreachable service shows.
  int LoginTaken(const std::string& login) {
    int answer = -1;
    engine::RoutineId id =
        host->StartRoutine(core->isLoginHave(login, [&](bool taken) { answer = taken ? 1 : 0; }));
    FramesUntil([&] { return !scene->IsRoutineRunning(id); });
    return answer;
  }
  void NoTokenLogged(const std::string& token) {
    // An empty string is found in any text, so without this check a missing token would make every
    // line fail with a misleading message.
    ASSERT_FALSE(token.empty());
    for (const auto& [level, text] : log.Lines()) EXPECT_EQ(text.find(token), std::string::npos) << text;
  }

  engine::MemoryLogSink log;
  std::unique_ptr<engine::Scene> scene;
  ServiceRealtimeDatabase* backend = nullptr;
  OnlineDataCore* core = nullptr;
  Host* host = nullptr;
  AdsListener* listener = nullptr;
};

TEST_F(OnService, RegisteringKeepsTheTokenBesideTheLoginAndAnotherGameCannotWriteTheRecord) {
  REQUIRE_STACK(stack);
  const int port = stack.Port("service1");
  const std::string login = Unique("game");
  Build(port);
  EXPECT_EQ(LoginTaken(login), 0);
  engine::PlayerPrefs::SetString("login", login);
  // The game holds no token yet, so this first write is the claim, and the key that appears in the
  // preferences is the sign that it was granted.
  core->SetScore(login, 0, 0);
  ASSERT_TRUE(FramesUntil([] { return engine::PlayerPrefs::HasKey(ServiceRealtimeDatabase::kTokenKey); }));
  const std::string token = engine::PlayerPrefs::GetString(ServiceRealtimeDatabase::kTokenKey);
  EXPECT_EQ(token.size(), 64u);
  // The same question that gave 0 before the claim, now answered from the stored record.
  EXPECT_EQ(LoginTaken(login), 1);
  core->SetScore(login, 12, 3);
  // Reads through a plain request and not through the game's backend, so it proves that the write
  // reached the service.
  ASSERT_TRUE(FramesUntil(
      [&] { return Send(port, "GET", DataPath("scores/" + login)).body == Record(login, 12, 3); }));
  // The Scores panel's query answers from the index.
  std::shared_ptr<engine::LeaderboardRead> board = RealtimeDatabase::Service().ReadLeaderboard(10, login);
  ASSERT_TRUE(FramesUntil([&] { return board->IsCompleted(); }));
  ASSERT_FALSE(board->IsFaulted());
  ASSERT_TRUE(board->Result().own.has_value());
  EXPECT_EQ(board->Result().own->bestLevel, 3);
  // Other tests put records on the shared stack too, so the total has a lower bound only.
  EXPECT_GE(board->Result().total, 1);
  NoTokenLogged(token);

  // A second game with the same login (it raced past the check): its writes are refused, one warning.
  scene.reset();
  // Fresh preferences hold no token, just like an installation on another machine.
  engine::PlayerPrefs::Use(engine::PreferencesStore::InMemory());
  engine::PlayerPrefs::SetString("login", login);
  log.Clear();
  Build(stack.Port("service2"));
  // Three writes in a row, yet a single warning is expected: the refusal is reported once and not
  // per write.
  for (int steps : {50, 60, 70}) core->SetScore(login, steps, 9);
  ASSERT_TRUE(FramesUntil([&] { return log.Count("refused to write") == 1; }));
  // Half a second more of frames, so that a late second warning would be caught by the next check.
  FramesUntil([] { return false; }, 0.5);
  EXPECT_EQ(log.Count("refused to write"), 1);
  EXPECT_EQ(Send(port, "GET", DataPath("scores/" + login)).body, Record(login, 12, 3));
  // A refused write must not leave a token behind, or this game would look like the owner of the
  // login.
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(ServiceRealtimeDatabase::kTokenKey));
}

TEST_F(OnService, ServiceKilledAndRestartedIsOneWarningAndTheUnsentRecordArrivesAfterwards) {
  REQUIRE_STACK(stack);
  // Its own process, so killing it disturbs no other test, but on the shared Redis, so the record
  // can later be read through "service1".
  OwnService service({"--sentinels", stack.Sentinels(), "--claims-per-minute", "100000"});
  ASSERT_TRUE(service.Start());
  const std::string login = Unique("restart");
  ServiceRealtimeDatabase::Options options;
  // Small limits, so that failed requests and new attempts fit many times into the seconds the
  // test allows.
  options.retryMax = 0.4;
  options.requestTimeout = 1;
  Build(service.Port(), options);
  engine::PlayerPrefs::SetString("login", login);
  core->SetScore(login, 0, 0);
  ASSERT_TRUE(FramesUntil([] { return engine::PlayerPrefs::HasKey(ServiceRealtimeDatabase::kTokenKey); }));
  // The connection must be up before the kill; otherwise there would be nothing to lose and the
  // "lost" message could not be expected.
  ASSERT_TRUE(FramesUntil([&] { return backend->IsConnected(); }));

  service.Kill();
  core->SetScore(login, 33, 4);  // not acknowledged: kept and sent again
  // With the service gone the answer must be "unknown", not "free": a 0 here would let a player
  // register a login that is taken.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(LoginTaken(login), -1);
  // A full second of failed attempts, after which the loss must still have been reported once.
  FramesUntil([] { return false; }, 1.0);
  EXPECT_EQ(log.Count("Realtime database: lost"), 1);
  EXPECT_FALSE(backend->IsConnected());

  // The service comes back on the port it had, so the address given to the backend still holds.
  ASSERT_TRUE(service.Start());
  ASSERT_TRUE(FramesUntil([&] { return backend->IsConnected(); }));
  EXPECT_EQ(log.Count("connected again"), 1);
  // Read through another process, so the record is shown to be in the shared store and not just in
  // the restarted service.
  const int shared = stack.Port("service1");
  ASSERT_TRUE(FramesUntil(
      [&] { return Send(shared, "GET", DataPath("scores/" + login)).body == Record(login, 33, 4); }));
  EXPECT_EQ(LoginTaken(login), 1);
  // Checked again after the return: neither the new connection nor the resent write may add a
  // second report.
  EXPECT_EQ(log.Count("Realtime database: lost"), 1);
  NoTokenLogged(engine::PlayerPrefs::GetString(ServiceRealtimeDatabase::kTokenKey));
}

// On a Redis of its own: the shared stack's adtype belongs to the admin command's test.
TEST_F(OnService, ProviderKeyFollowedThroughTheEventStream) {
  // Redis is declared before the service, so it goes after it: the service ends while its store is
  // still there.
  velmora::redistest::OwnServer redis;
  if (!redis.Available()) GTEST_SKIP() << "redis-server is not installed";
  ASSERT_TRUE(redis.Start());
  const std::string address = "redis://127.0.0.1:" + std::to_string(redis.Port());
  OwnService service({"--redis", address});
  ASSERT_TRUE(service.Start());
  Build(service.Port());
  // Half a second for the first notification to arrive; without it the check that nothing was
  // passed on would prove little.
  FramesUntil([] { return false; }, 0.5);
  EXPECT_TRUE(listener->keys.empty()) << "an absent key is a notification without a value: ignored";
  const std::string value = Unique("key");
  ASSERT_EQ(
      velmora::servertest::RunScript({VELMORA_SERVER_PATH, "--redis", address, "admin", "set-adtype", value}),
      0);
  // Looks at the latest value, so earlier notifications do not disturb the check.
  ASSERT_TRUE(FramesUntil([&] { return !listener->keys.empty() && listener->keys.back() == value; }));
  std::vector<std::string> answers;
  host->StartRoutine(core->GetAdsSettings([&](const std::string& key) { answers.push_back(key); }));
  ASSERT_TRUE(FramesUntil([&] { return !answers.empty(); }));
  // Comparing the whole list also checks that the callback ran once.
  EXPECT_EQ(answers, std::vector<std::string>{value});
}

// The whole game, as a player gets it, with `databaseServer` naming the service: the login form,
// level 1 played to a win, the next level; the service holds the record and ranks it.
TEST(GameOnService, LevelOnePlayedToAWinIsRecordedAndRankedByTheService) {
  REQUIRE_STACK(stack);
  const int port = stack.Port("service1");
  const std::string login = Unique("winner");
  engine::MemoryLogSink log;
  engine::Debug::AddSink(&log);
  // Scenes, time, preferences, settings and the database are shared by the whole process, so each
  // is set afresh here before the first scene loads.
  engine::SceneManager::Clear();
  engine::Time::Reset();
  engine::PlayerPrefs::Use(engine::PreferencesStore::InMemory());
  engine::Settings settings;
  settings.databaseServer = "http://127.0.0.1:" + std::to_string(port);
  engine::Settings::Use(settings);
  RealtimeDatabase::Use(nullptr);  // opened again from the settings
  {
    engine::HeadlessBackend backend;
    RegisterScenes();
    engine::SceneManager::LoadNow(0);
    backend.Step(3);
    // Makes sure the setting really led to the service's backend; with another one the steps below
    // would test something else.
    ASSERT_NE(dynamic_cast<ServiceRealtimeDatabase*>(&RealtimeDatabase::Service()), nullptr);
    // Steps the game up to 3000 frames, with a short sleep so the service has real time to answer,
    // and asks the condition once more at the end.
    auto stepUntil = [&](const std::function<bool()>& done) {
      for (int i = 0; i < 3000 && !done(); ++i) {
        backend.Step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      return done();
    };
    engine::Scene* scene = engine::SceneManager::Current();
    engine::GameObject* input = scene->Find("LoginInput");
    ASSERT_NE(input, nullptr);
    input->GetComponent<engine::InputField>()->SetText(login);
    // Confirming the form is what claims the login; the wait below ends when the token has been
    // stored.
    scene->Find("LoginConfirm")->GetComponent<engine::Button>()->Press();
    ASSERT_TRUE(stepUntil([] { return engine::PlayerPrefs::HasKey(ServiceRealtimeDatabase::kTokenKey); }));
    EXPECT_EQ(engine::PlayerPrefs::GetString("login"), login);

    // Turns a bottle number into a point on the screen and taps there, so the move goes through
    // the input path a player uses. The single step lets the game take the tap in before the next
    // one.
    auto tap = [&](int bottle) {
      engine::Vector2 screen;
      std::string error;
      ASSERT_TRUE(SimBottleScreenPoint(bottle, screen, error)) << error;
      backend.TapScreen(screen);
      backend.Step(1);
    };
    // Three moves solve the level: 0 to 2, 1 to 2, then 1 to 0. Each gets 60 frames before the
    // next one begins, and they are the 3 steps expected in the record.
    for (auto [from, to] : {std::pair{0, 2}, std::pair{1, 2}, std::pair{1, 0}}) {
      tap(from);
      tap(to);
      backend.Step(60);
    }
    // More frames for the end of the level to play out before its button is looked for.
    backend.Step(120);
    engine::GameObject* next = scene->Find("NextLevelButton");
    ASSERT_NE(next, nullptr);
    // The button is found whether or not it is shown; that it is active is the sign of the win.
    ASSERT_TRUE(next->activeInHierarchy()) << "level 1 is not won";
    next->GetComponent<engine::Button>()->Press();
    backend.Step(1);
    EXPECT_EQ(PlayerStat::Player()->CurrentLVL(), 2);
    // Three moves and one passed level. The player is already on level 2, but the record counts
    // the levels passed and not the one being played.
    ASSERT_TRUE(stepUntil(
        [&] { return Send(port, "GET", DataPath("scores/" + login)).body == Record(login, 3, 1); }));
    const Reply board = Send(port, "GET", "/v1/leaderboard?count=1&login=" + login);
    EXPECT_NE(board.body.find("\"bestLevel\":1"), std::string::npos) << board.body;
    const std::string token = engine::PlayerPrefs::GetString(ServiceRealtimeDatabase::kTokenKey);
    for (const auto& [level, text] : log.Lines()) EXPECT_EQ(text.find(token), std::string::npos) << text;
    EXPECT_EQ(log.Count("refused"), 0);
    // The scenes go while the headless backend of this block is still alive.
    engine::SceneManager::Clear();
  }
  // Puts the shared state back for tests that follow in this process. The sink is removed last, so
  // what the clean-up logs still has a place to go.
  RealtimeDatabase::Use(nullptr);
  engine::Settings::Reset();
  engine::Debug::RemoveSink(&log);
}

// velmora-sim with `databaseServer` naming the service: the script's remote-set / remote-get and the
// game's own writes meet the service's rules as a player's game does.
TEST(SimOnService, ScriptsAndTheGameMeetTheServicesRules) {
  REQUIRE_STACK(stack);
  // mkdtemp changes the text in place, which data() of a non-const string allows; `pattern` then
  // holds the real folder name.
  std::string pattern = (std::filesystem::temp_directory_path() / "velmora-simservice-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder = pattern;
  // The stream is a temporary, closed at the end of the statement, so the file is complete on disk
  // before a driver starts.
  std::ofstream(folder / "settings.json")
      << R"({"databaseServer": "http://127.0.0.1:)" << stack.Port("service1") << "\"}";
  const std::string scripted = Unique("scripted"), player = Unique("player");
  // Each call is a game of its own with a new driver and its own preferences file, and therefore
  // its own token or none. What it returns is the text the script printed.
  auto run = [&](const std::string& prefs, const std::string& text) {
    std::ostringstream out, err;
    sim::SimDriver driver(out, err);
    std::string error;
    EXPECT_TRUE(driver.OpenPrefs((folder / prefs).string(), error)) << error;
    std::istringstream script(text);
    EXPECT_EQ(driver.Run(script), 0) << err.str();
    // The settings are shared by the process, so they are reset before another run or test begins.
    engine::Settings::Reset();
    return out.str();
  };
  // Claims one record by a script command, tries to write adtype, then registers a player and
  // plays level 1 with the same three moves as above: 0 to 2, 1 to 2, 1 to 0. The three remote-get
  // commands are what prints.
  const std::string first =
      run("a.sqlite", "remote-set scores/" + scripted + " " + Record(scripted, 5, 2) +
                          "\nremote-get scores/" + scripted +
                          "\nremote-set adtype \"hijacked\"\nremote-get adtype\n"
                          "prefs-set login string " +
                          player +
                          "\nstart\ntap-bottle 0\ntap-bottle 2\nadvance 1\ntap-bottle 1\n"
                          "tap-bottle 2\nadvance 1\ntap-bottle 1\ntap-bottle 0\nadvance 3\n"
                          "press NextLevelButton\nadvance 1\nremote-get scores/" +
                          player + "\n");
  // The shared stack's adtype belongs to the admin command's test, which may change it meanwhile: what
  // matters here is that the script's write did not.
  const size_t firstEnd = first.find('\n'), adtypeEnd = first.find('\n', firstEnd + 1);
  // The output has one line per remote-get: the scripted record, adtype, the player's record. If
  // even the first newline is missing, firstEnd + 1 wraps round to 0, the second search fails as
  // well, and this one check covers both.
  ASSERT_NE(adtypeEnd, std::string::npos) << first;
  EXPECT_EQ(first.substr(0, firstEnd), Record(scripted, 5, 2));
  EXPECT_NE(first.substr(firstEnd + 1, adtypeEnd - firstEnd - 1), "\"hijacked\"") << first;
  // Compares all the rest of the output, so an extra line would fail too. The record shows 3 steps
  // and one passed level.
  EXPECT_EQ(first.substr(adtypeEnd + 1), Record(player, 3, 1) + "\n");
  EXPECT_EQ(Send(stack.Port("service1"), "GET", DataPath("adtype")).body.find("hijacked"), std::string::npos);
  // Another game (its own preferences, no token) cannot rewrite either record.
  const std::string second = run("b.sqlite", "remote-set scores/" + scripted + " " + Record(scripted, 1, 99) +
                                                 "\nremote-get scores/" + scripted + "\n");
  // The second game sent 1 step and level 99; the record read back still holds 5 and 2, so its
  // write was refused.
  EXPECT_EQ(second, Record(scripted, 5, 2) + "\n");
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

// The primary killed mid-play: the sentinels promote the replica, both services follow, writes are
// refused or delayed meanwhile, and every write acknowledged before or after is on the new primary.
TEST(ServiceFailover, PrimaryKilledMidPlayLosesNoAcknowledgedWriteAndWritesGoOn) {
  // Declared first, so it is destroyed last: the processes stop after the game below is gone, also
  // when the test skips or an ASSERT leaves early.
  OwnedStack owned;
  const Stack& stack = owned.stack;
  if (!stack.Up()) GTEST_SKIP() << "the service stack could not start (redis-server, redis-sentinel?)";
  const int ports[2] = {stack.Port("service1"), stack.Port("service2")};
  std::map<std::string, std::string> tokens;
  std::map<std::string, std::string> acknowledged;  // login -> the last record the service acknowledged
  // Writes one record and keeps the book: a login seen for the first time has an empty token,
  // which Send leaves out, so that write is a claim.
  auto write = [&](const std::string& login, int steps, int port) {
    // The remainder keeps the level below 50 however long the test runs: 123 steps give level 23.
    const std::string record = Record(login, steps, steps % 50);
    const Reply reply = Send(port, "PUT", DataPath("scores/" + login), record, tokens[login]);
    // A plain 200 may carry no token, and the one already known must then be kept.
    if (!TokenOf(reply).empty()) tokens[login] = TokenOf(reply);
    // A refused write leaves the map as it was, so the map lists just what the service has
    // promised to keep.
    if (reply.status == 200 || reply.status == 201) acknowledged[login] = record;
    return reply.status;
  };
  // Twenty claims spread over both processes, all of which must be granted before anything is
  // killed.
  for (int i = 0; i < 20; ++i) ASSERT_EQ(write("f" + std::to_string(i), i, ports[i % 2]), 201);
  // And a game in the middle of play, writing its record through its backend.
  engine::Time::Reset();
  engine::PlayerPrefs::Use(engine::PreferencesStore::InMemory());
  engine::PlayerPrefs::SetString("login", "gamer");
  engine::DatabaseAddress address;
  address.kind = engine::DatabaseAddress::Kind::Http;
  address.host = "127.0.0.1";
  address.port = ports[0];
  ServiceRealtimeDatabase::Options options;
  options.retryMax = 0.5;
  ServiceRealtimeDatabase game(address, options);
  auto frame = [&] {
    engine::Time::Advance(engine::Time::kFixedStep);
    game.Poll();
  };
  game.SetRawJson({"scores", "gamer"}, Record("gamer", 0, 0));
  // The game must own its login before the kill, so that its later writes test the resending and
  // not the claim.
  for (int i = 0; i < 3000 && !engine::PlayerPrefs::HasKey(ServiceRealtimeDatabase::kTokenKey); ++i) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(engine::PlayerPrefs::HasKey(ServiceRealtimeDatabase::kTokenKey));

  // SIGKILL cannot be caught, so the primary gets no chance to shut down in order or hand over.
  stack.Kill("primary");
  const auto killed = std::chrono::steady_clock::now();
  // Writes go on all along; some are refused (503) until the replica is promoted.
  double firstAckAgain = -1;
  int lastGameSteps = 0;
  // Ends one second after writes succeed again, or after 30 seconds at the latest.
  for (int round = 0; std::chrono::steady_clock::now() - killed < std::chrono::seconds(30); ++round) {
    // Goes round the twenty logins and both processes: round 23 writes "f3" with 123 steps and
    // level 23 through the second one.
    const int status = write("f" + std::to_string(round % 20), 100 + round, ports[round % 2]);
    if (round % 10 == 0) {
      game.SetRawJson({"scores", "gamer"}, Record("gamer", round, 1));
      // Remembered because the last record is the one that has to arrive; older ones may be
      // overtaken while there is no primary.
      lastGameSteps = round;
    }
    frame();
    const double since = std::chrono::duration<double>(std::chrono::steady_clock::now() - killed).count();
    if (status == 200) {
      if (firstAckAgain < 0) firstAckAgain = since;
      // One more second of writes after the first success, so the new primary takes a run of them
      // and not a single lucky one.
      if (since > firstAckAgain + 1.0) break;
    } else {
      // No other status will do: 0 would mean that a service process went down with the primary,
      // 201 that a claim was lost, 401 or 403 that a token was no longer known.
      EXPECT_EQ(status, 503);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Still -1 if no write succeeded in the whole time.
  ASSERT_GE(firstAckAgain, 0) << "no write was acknowledged after the failover";
  std::printf("failover: writes acknowledged again %.2f s after the primary was killed\n", firstAckAgain);
  // The game's last record, refused while there was no primary, arrives: sent again by its backend.
  Json last;
  std::string error;
  // Keeps the game's frames going, as its backend sends again from Poll, and reads through the
  // other process until the expected steps show up.
  for (int i = 0; i < 5000; ++i) {
    frame();
    const std::string body = Send(ports[1], "GET", DataPath("scores/gamer")).body;
    if (engine::ParseJson(body, last, error) && last.is_object() && last["steps"] == lastGameSteps) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(last.is_object());
  // Compares parsed values rather than text, so this check does not depend on the form of the
  // JSON.
  EXPECT_EQ(last, Json::parse(Record("gamer", lastGameSteps, 1)));
  // Each login must hold the last record that was acknowledged, whether that was before the kill
  // or after it.
  for (const auto& [login, record] : acknowledged) {
    EXPECT_EQ(Send(ports[1], "GET", DataPath("scores/" + login)).body, record) << login;
  }
  // The health answer must not give away where Redis listens: the port number noted for the
  // primary may not occur anywhere in it.
  const Reply health = Send(ports[0], "GET", "/v1/health");
  EXPECT_EQ(health.body.find(velmora::servertest::ReadWord(stack.dir + "/primary.port")), std::string::npos)
      << health.body;
}

}  // namespace
