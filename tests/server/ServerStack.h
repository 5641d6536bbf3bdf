#pragma once
// The online service stack of the tests: the shared one the ctest fixture starts (scripts/server-fixture.sh),
// or one of a test's own from the same script, for the cases that kill its parts.
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace velmora::servertest {

inline std::string ReadWord(const std::string& file) {
  std::ifstream in(file);
  std::string word;
  in >> word;
  return word;
}

inline int RunScript(const std::vector<std::string>& words) {
  std::string command;
  for (const std::string& w : words) command += "'" + w + "' ";
  return std::system((command + ">/dev/null 2>&1").c_str());
}

struct Stack {
  std::string dir;
  bool own = false;
  int Port(const std::string& name) const {
    const std::string word = ReadWord(dir + "/" + name + ".port");
    return word.empty() ? 0 : std::atoi(word.c_str());
  }
  bool Up() const { return !dir.empty() && Port("service1") != 0 && Port("service2") != 0; }
  std::string Sentinels() const { return ReadWord(dir + "/sentinels"); }
  pid_t Pid(const std::string& name) const { return std::atoi(ReadWord(dir + "/pids/" + name).c_str()); }
  void Kill(const std::string& name) const { kill(Pid(name), SIGKILL); }

  // The fixture's stack.
  static Stack Shared() {
    Stack stack;
    if (const char* dir = std::getenv("VELMORA_TEST_SERVER_DIR")) stack.dir = dir;
    return stack;
  }
  // A stack of the test's own (stopped by Stop or the destructor of Owned).
  static Stack Start() {
    char pattern[] = "/tmp/velmora-stack-XXXXXX";
    Stack stack;
    if (char* dir = mkdtemp(pattern)) stack.dir = std::string(dir) + "/state";
    stack.own = true;
    RunScript({VELMORA_SOURCE_DIR "/scripts/server-fixture.sh", "start", stack.dir, VELMORA_SERVER_PATH});
    return stack;
  }
  void Stop() const {
    if (!own || dir.empty()) return;
    RunScript({VELMORA_SOURCE_DIR "/scripts/server-fixture.sh", "stop", dir});
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(dir).parent_path(), ec);
  }
};

struct OwnedStack {
  Stack stack = Stack::Start();
  ~OwnedStack() { stack.Stop(); }
};

struct Reply {
  int status = 0;  // 0: no answer
  std::string body;
};

inline Reply Send(int port, const std::string& method, const std::string& path, const std::string& body = "",
                  const std::string& token = "") {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(2, 0);
  client.set_read_timeout(5, 0);
  httplib::Headers headers;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  httplib::Result result = method == "GET"      ? client.Get(path, headers)
                           : method == "PUT"    ? client.Put(path, headers, body, "application/json")
                           : method == "POST"   ? client.Post(path, headers, body, "application/json")
                           : method == "DELETE" ? client.Delete(path, headers)
                                                : client.Patch(path, headers, body, "application/json");
  if (!result) return {};
  return {result->status, result->body};
}

// A velmora-server process of the test's own, which it may kill and start again on the same port.
class OwnService {
 public:
  explicit OwnService(std::vector<std::string> settings) : settings_(std::move(settings)) {
    char pattern[] = "/tmp/velmora-service-XXXXXX";
    if (char* dir = mkdtemp(pattern)) folder_ = dir;
  }
  ~OwnService() {
    Kill();
    std::error_code ec;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  }
  int Port() const { return port_; }
  bool Start() {
    const std::string portFile = folder_ + "/port";
    std::filesystem::remove(portFile);
    std::vector<std::string> words = {
        VELMORA_SERVER_PATH, "--listen", "127.0.0.1:" + std::to_string(port_), "--port-file", portFile,
        "--threads",         "16"};
    words.insert(words.end(), settings_.begin(), settings_.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    for (int fd : {0, 1, 2})
      posix_spawn_file_actions_addopen(&quiet, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    const int spawned = posix_spawn(&pid_, VELMORA_SERVER_PATH, &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return false;
    for (int i = 0; i < 200; ++i) {
      const std::string word = ReadWord(portFile);
      if (!word.empty()) {
        port_ = std::atoi(word.c_str());
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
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
  std::vector<std::string> settings_;
  std::string folder_;
  int port_ = 0;
  pid_t pid_ = 0;
};

}  // namespace velmora::servertest
