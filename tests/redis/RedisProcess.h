#pragma once
// A redis-server of a test's or a benchmark's own, on a free loopback port with its files in a temporary
// folder, and a plain connection to it standing for whoever changes the tree outside the game.
#include <arpa/inet.h>
#include <fcntl.h>
#include <hiredis/hiredis.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace velmora::redistest {

inline int FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

inline std::string RedisServerBinary() {
  const char* path = std::getenv("PATH");
  std::string list = path ? path : "/usr/bin:/bin";
  size_t begin = 0;
  while (begin <= list.size()) {
    size_t end = list.find(':', begin);
    if (end == std::string::npos) end = list.size();
    const std::string candidate = list.substr(begin, end - begin) + "/redis-server";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    begin = end + 1;
  }
  return "";
}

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
  OwnServer() : binary_(RedisServerBinary()), port_(FreePort()) {
    char pattern[] = "/tmp/velmora-redis-own-XXXXXX";
    if (char* dir = mkdtemp(pattern)) folder_ = dir;
  }
  ~OwnServer() {
    Kill();
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }
  bool Available() const { return !binary_.empty() && !folder_.empty(); }
  int Port() const { return port_; }
  bool Start(const std::string& password = "") {
    const std::string port = std::to_string(port_);
    std::vector<std::string> words = {binary_,  "--port",       port,
                                      "--bind", "127.0.0.1",    "--save",
                                      "",       "--appendonly", "no",
                                      "--dir",  folder_,        "--notify-keyspace-events",
                                      "KEA",    "--logfile",    folder_ + "/redis.log"};
    if (!password.empty()) words.insert(words.end(), {"--requirepass", password});
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // The server must not hold the test's output open: if the test dies, ctest would wait for it.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    for (int fd : {0, 1, 2})
      posix_spawn_file_actions_addopen(&quiet, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    const int spawned = posix_spawn(&pid_, binary_.c_str(), &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return false;
    for (int i = 0; i < 100; ++i) {
      Outside probe(port_, 0);
      const std::string answer = probe.Ok() ? probe.Command({"PING"}) : "";
      if (answer == "PONG" || answer.rfind("NOAUTH", 0) == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  std::string binary_;
  std::string folder_;
  int port_;
  pid_t pid_ = 0;
};

}  // namespace velmora::redistest
