/*
 * Gives the tests a way to find, start, call and stop the service's processes. A stack is known by
 * a state folder of one-word files, which are read again at each call, so a handle stays right
 * when a port or pid file changes. Requests go out one at a time over a fresh HTTP client, and a
 * lack of answer comes back as status 0. A single server process is instead run as a child, and
 * tells its port through a file the test waits for.
 */
#pragma once
// The online service stack of the tests: the shared one the ctest fixture starts (scripts/server-fixture.sh),
// or one of a test's own from the same script, for the cases that kill its parts.
#include <httplib.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace velmora::servertest {

// A missing or empty file gives "", which the callers take as "not there (yet)". Reading stops at
// white space, so a final newline is dropped.
inline std::string ReadWord(const std::string& file) {
  std::ifstream in(file);
  std::string word;
  in >> word;
  return word;
}

inline int RunScript(const std::vector<std::string>& words) {
  std::string command;
  // Single quotes keep spaces, dollar signs and double quotes from the shell; a word must
  // therefore hold no single quote itself.
  for (const std::string& w : words) command += "'" + w + "' ";
  // The raw status of system(): 0 means the command ran and exited with 0.
  return std::system((command + ">/dev/null 2>&1").c_str());
}

struct Stack {
  std::string dir;
  bool own = false;
  int Port(const std::string& name) const {
    const std::string word = ReadWord(dir + "/" + name + ".port");
    return word.empty() ? 0 : std::atoi(word.c_str());
  }
  // An empty folder name is ruled out first, or the port files would be looked up in the root
  // folder.
  bool Up() const { return !dir.empty() && Port("service1") != 0 && Port("service2") != 0; }
  std::string Sentinels() const { return ReadWord(dir + "/sentinels"); }
  pid_t Pid(const std::string& name) const { return std::atoi(ReadWord(dir + "/pids/" + name).c_str()); }
  void Kill(const std::string& name) const { kill(Pid(name), SIGKILL); }

  // The fixture's stack.
  static Stack Shared() {
    Stack stack;
    // Without the variable the folder stays empty, Up() is false and the tests skip.
    if (const char* dir = std::getenv("VELMORA_TEST_SERVER_DIR")) stack.dir = dir;
    return stack;
  }
  // A stack of the test's own (stopped by Stop or the destructor of Owned).
  static Stack Start() {
    // mkdtemp writes the final name into this array, so it cannot be a string literal.
    char pattern[] = "/tmp/velmora-stack-XXXXXX";
    Stack stack;
    // The state lies one level down, so Stop removes the parent and with it the whole temporary
    // folder.
    if (char* dir = mkdtemp(pattern)) stack.dir = std::string(dir) + "/state";
    stack.own = true;
    RunScript({VELMORA_SOURCE_DIR "/scripts/server-fixture.sh", "start", stack.dir, VELMORA_SERVER_PATH});
    return stack;
  }
  void Stop() const {
    // A shared stack is left running for the other tests.
    if (!own || dir.empty()) return;
    RunScript({VELMORA_SOURCE_DIR "/scripts/server-fixture.sh", "stop", dir});
    // With an error code remove_all reports a failure there instead of throwing, which matters as
    // Stop also runs in a destructor.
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
  explicit OwnService(std::vector<std::string> settings) : settings_(std::move(settings)) {}
  int Port() const { return port_; }
  // The first start asks for port 0, which lets the system pick a free one; the port read back is
  // kept in port_, so a later start after Kill asks for that same port.
  bool Start() {
    const std::string portFile = folder_.path() + "/port";
    // A file left by the previous run would end the wait below before the new process listens.
    std::filesystem::remove(portFile);
    std::vector<std::string> words = {
        VELMORA_SERVER_PATH, "--listen", "127.0.0.1:" + std::to_string(port_), "--port-file", portFile,
        "--threads",         "16"};
    words.insert(words.end(), settings_.begin(), settings_.end());
    if (!process_.Start(std::move(words))) return false;
    return test::WaitUntil(
        [&] {
          const std::string word = ReadWord(portFile);
          if (word.empty()) return false;
          port_ = std::atoi(word.c_str());
          return true;
        },
        200, std::chrono::milliseconds(20));
  }
  void Kill() { process_.Kill(); }

 private:
  std::vector<std::string> settings_;
  test::TempFolder folder_{"velmora-service"};
  int port_ = 0;
  test::ChildProcess process_;  // ends before its folder goes
};

}  // namespace velmora::servertest
