#pragma once
// The in-game developer console: a log view fed by the debug log, a registry of named commands with
// descriptions, and a command line with its history. The window backend draws it; the headless
// driver types lines into it. Commands take no argument or one whole number.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace engine {

class DevConsole : public ILogSink {
 public:
  struct Command {
    std::string name;
    std::string description;
    std::function<void()> run;            // for a command without arguments
    std::function<void(int)> runWithInt;  // for a command with one whole number
  };
  struct Line {
    enum class Kind { Info, Warning, Error, Input, Reply };
    Kind kind;
    std::string text;
  };

  static constexpr size_t MAX_LINES = 500;
  static constexpr size_t MAX_HISTORY = 50;

  // The one console of the app; it listens to the debug log from its first use on.
  static DevConsole& Main();

  // A later registration of the same name replaces the command.
  void Register(const std::string& name, const std::string& description, std::function<void()> run);
  void Register(const std::string& name, const std::string& description, std::function<void(int)> run);
  void Unregister(const std::string& name);
  const std::vector<Command>& Commands() const { return commands_; }

  // Runs one typed line: the command's name, then its argument. What cannot be read (an unknown
  // command, "level x", a missing or extra argument) gets a reply in the console and runs nothing.
  // "help" lists the commands. True when a command ran.
  bool Execute(const std::string& line);

  const std::deque<Line>& Lines() const { return lines_; }
  const std::vector<std::string>& History() const { return history_; }
  // Replies written since the last call (the headless driver prints them).
  std::vector<std::string> TakeReplies();
  void Clear();  // lines, history and replies; the commands stay

  void Write(LogLevel level, const std::string& text) override;

  // Whether the window draws the console; DevConsoleView follows its scene object.
  bool visible() const { return visible_; }
  void SetVisible(bool value) { visible_ = value; }

 private:
  void Add(Line::Kind kind, const std::string& text);
  void Reply(const std::string& text);

  std::vector<Command> commands_;
  std::deque<Line> lines_;
  std::vector<std::string> history_;
  std::vector<std::string> replies_;
  bool visible_ = false;
};

}  // namespace engine
