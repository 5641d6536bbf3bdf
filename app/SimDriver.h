#pragma once
// The headless script driver behind velmora-sim: runs scripted frames, presses and preference writes on
// the headless backend and prints what happened as one line of JSON per dump.
//
// Commands and dump members live in registries so the game adds its own (start, tap-bottle, level, ...)
// without touching the parser.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "engine/Json.h"

namespace engine {
class HeadlessBackend;
class MemoryLogSink;
class RuntimeScope;
}  // namespace engine

namespace velmora::sim {

class SimDriver {
 public:
  // args: the words after the command; rest: the text after the command, verbatim apart from the
  // comment and the blanks around it. Returning false is a script error described by `error`.
  using Handler =
      std::function<bool(const std::vector<std::string>& args, const std::string& rest, std::string& error)>;
  // A member whose value is discarded (Json(Json::value_t::discarded)) is left out of that dump, so a
  // member never shows a value that does not exist yet.
  using DumpValue = std::function<engine::Json()>;

  // Installs the headless backend, an empty in-memory preferences store, a log capture and a fresh
  // data folder for local service files; game time starts at 0 with no scene loaded.
  SimDriver(std::ostream& out, std::ostream& err);
  // For a caller that runs many short scripts (the fuzzer): the local service files go to dataFolder,
  // which the caller made and keeps, and the realtime database lives in memory, so a run creates and
  // syncs no file of its own.
  SimDriver(std::ostream& out, std::ostream& err, const std::string& dataFolder);
  ~SimDriver();
  SimDriver(const SimDriver&) = delete;
  SimDriver& operator=(const SimDriver&) = delete;

  // Runs the script to its end or to `quit`. Returns 0, 2 after a script error (reported on the error
  // stream as "error: line N: ...") or 1 when a command failed inside.
  int Run(std::istream& script);

  // Switches the preferences to the SQLite file `file` and keeps local service files beside it. False
  // (with `error`) when the file cannot be used at all.
  bool OpenPrefs(const std::string& file, std::string& error);

  // Lowers (or raises) the frames one command may run, kMaxFrames by default; the fuzzer keeps runs short.
  void SetMaxFrames(int frames) { maxFrames_ = frames; }

  // A later registration of the same name replaces the handler.
  void AddCommand(const std::string& name, Handler handler);
  // Members print in the order added, by default before the engine's trailing members (sounds,
  // vibrations, urls, quit, log, prefs); otherwise before the member named `before`, at the end when no
  // member has that name ("" appends). A name already present keeps its place and gets the new value.
  // The engine's leading members are frame, time and ui.
  void AddDumpMember(const std::string& name, DumpValue value, const std::string& before = "sounds");

  engine::HeadlessBackend& Backend() { return *backend_; }
  std::ostream& Out() { return out_; }
  // The dump as it would print now; the "since the last dump" lists are emptied.
  engine::Json Dump();
  const std::string& DataPath() const { return dataPath_; }

  // The most frames one `frames` or `advance` runs: an hour of game time. A larger count is a script
  // error, so a typo cannot keep a run busy for days.
  static constexpr int kMaxFrames = 60 * 60 * 60;
  // How much of a bad word an error line shows.
  static constexpr size_t kEchoBytes = 32;

  // A word of the script for an error line: quoted, at most kEchoBytes of it, with control bytes,
  // bytes above ASCII, quotes and backslashes escaped ("'ab\x1b[2J'", "'xxx' (300 more bytes)").
  static std::string Echo(const std::string& word);

  // Argument helpers shared with the game's commands. The messages name the command.
  static bool CheckArgCount(const std::vector<std::string>& args, size_t min, size_t max,
                            const std::string& usage, std::string& error);
  static bool ParseInt(const std::string& word, int& out);
  static bool ParseFloat(const std::string& word, float& out);    // finite, fits a float
  static bool ParseDouble(const std::string& word, double& out);  // finite
  // The text of `rest` after its first `words` words (and the blanks after them).
  static std::string RestAfter(const std::string& rest, size_t words);
  // Frames for `seconds` of game time at the fixed step, rounded up; 0.1 s is 6 frames, not 7.
  static int FramesFor(double seconds);

 private:
  struct Member {
    std::string name;
    DumpValue value;
  };

  void AddEngineCommands();
  void AddEngineMembers();
  engine::Json UiMember() const;
  void RunFrames(int frames);
  bool RequireScene(std::string& error) const;

  std::ostream& out_;
  std::ostream& err_;
  std::unique_ptr<engine::RuntimeScope> runtime_;  // the launch: made first, ended first
  std::unique_ptr<engine::HeadlessBackend> backend_;
  std::unique_ptr<engine::MemoryLogSink> log_;
  std::vector<std::pair<std::string, Handler>> commands_;
  std::vector<Member> members_;
  std::string dataPath_;
  std::string tempFolder_;  // made for this run, removed with the driver
  std::string previousDataPath_;
  bool stop_ = false;
  int maxFrames_ = kMaxFrames;
};

}  // namespace velmora::sim
