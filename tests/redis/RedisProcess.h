#pragma once
// A redis-server of a test's or a benchmark's own, on a free loopback port with its files in a temporary
// folder, and a plain connection to it standing for whoever changes the tree outside the game.
#include <hiredis/hiredis.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace velmora::redistest {

// A direct connection to the server, standing for whoever changes the tree outside the game.
class Outside {
 public:
  explicit Outside(int port, int db) {
    timeval tv{2, 0};
    c_ = redisConnectWithTimeout("127.0.0.1", port, tv);
    if (c_ && !c_->err) Command({"SELECT", std::to_string(db)});
  }
  ~Outside() {
    if (c_) redisFree(c_);
  }
  bool Ok() const { return c_ && !c_->err; }
  // The reply as text ("" for nil); an array of strings is joined by commas.
  std::string Command(const std::vector<std::string>& words) {
    std::vector<const char*> argv;
    std::vector<size_t> lengths;
    for (const auto& w : words) {
      argv.push_back(w.data());
      lengths.push_back(w.size());
    }
    auto* reply = static_cast<redisReply*>(
        redisCommandArgv(c_, static_cast<int>(argv.size()), argv.data(), lengths.data()));
    if (!reply) return "<no reply>";
    std::string out;
    if (reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS ||
        reply->type == REDIS_REPLY_ERROR) {
      out.assign(reply->str, reply->len);
    } else if (reply->type == REDIS_REPLY_INTEGER) {
      out = std::to_string(reply->integer);
    }
    freeReplyObject(reply);
    return out;
  }

 private:
  redisContext* c_ = nullptr;
};

// A redis-server of the test's own, which it may kill and start again on the same port.
class OwnServer {
 public:
  OwnServer() : binary_(test::FindOnPath("redis-server")), port_(test::FreePort()) {}
  bool Available() const { return !binary_.empty() && !folder_.path().empty(); }
  int Port() const { return port_; }
  bool Start(const std::string& password = "") {
    const std::string port = std::to_string(port_);
    const std::string& folder = folder_.path();
    std::vector<std::string> words = {binary_,  "--port",       port,
                                      "--bind", "127.0.0.1",    "--save",
                                      "",       "--appendonly", "no",
                                      "--dir",  folder,         "--notify-keyspace-events",
                                      "KEA",    "--logfile",    folder + "/redis.log"};
    if (!password.empty()) words.insert(words.end(), {"--requirepass", password});
    if (!process_.Start(std::move(words))) return false;
    return test::WaitUntil(
        [&] {
          Outside probe(port_, 0);
          const std::string answer = probe.Ok() ? probe.Command({"PING"}) : "";
          return answer == "PONG" || answer.rfind("NOAUTH", 0) == 0;
        },
        100, std::chrono::milliseconds(50));
  }
  void Kill() { process_.Kill(); }

 private:
  std::string binary_;
  test::TempFolder folder_{"velmora-redis-own"};
  int port_;
  test::ChildProcess process_;  // ends before its folder goes
};

}  // namespace velmora::redistest
