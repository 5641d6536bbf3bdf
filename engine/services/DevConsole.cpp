#include "engine/services/DevConsole.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "engine/RuntimeParts.h"

namespace engine {

namespace {

std::vector<std::string> SplitWords(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

}  // namespace

DevConsole& DevConsole::Main() {
  // The runtime's: it reads the log until the runtime ends.
  DevConsole*& console = detail::Parts().console;
  if (!console) {
    console = new DevConsole();
    Debug::AddSink(console);
  }
  return *console;
}

void DevConsole::Register(const std::string& name, const std::string& description,
                          std::function<void()> run) {
  Unregister(name);
  commands_.push_back({name, description, std::move(run), {}});
}

void DevConsole::Register(const std::string& name, const std::string& description,
                          std::function<void(int)> run) {
  Unregister(name);
  commands_.push_back({name, description, {}, std::move(run)});
}

void DevConsole::Unregister(const std::string& name) {
  commands_.erase(
      std::remove_if(commands_.begin(), commands_.end(), [&](const Command& c) { return c.name == name; }),
      commands_.end());
}

bool DevConsole::Execute(const std::string& line) {
  const std::vector<std::string> words = SplitWords(line);
  if (words.empty()) return false;
  Add(Line::Kind::Input, "> " + line);
  if (history_.empty() || history_.back() != line) history_.push_back(line);
  if (history_.size() > MAX_HISTORY) history_.erase(history_.begin());

  if (words[0] == "help") {
    for (const Command& c : commands_) Reply(c.name + (c.runWithInt ? " N" : "") + " - " + c.description);
    return false;
  }
  auto it =
      std::find_if(commands_.begin(), commands_.end(), [&](const Command& c) { return c.name == words[0]; });
  if (it == commands_.end()) {
    Reply("unknown command '" + words[0] + "' (help lists the commands)");
    return false;
  }
  // A copy: the command may replace the registry.
  const Command command = *it;
  if (command.runWithInt) {
    if (words.size() != 2) {
      Reply(command.name + ": expected one whole number");
      return false;
    }
    int value = 0;
    const std::string& word = words[1];
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size()) {
      Reply(command.name + ": '" + word + "' is not a whole number");
      return false;
    }
    command.runWithInt(value);
    return true;
  }
  if (words.size() != 1) {
    Reply(command.name + ": takes no argument");
    return false;
  }
  if (command.run) command.run();
  return true;
}

std::vector<std::string> DevConsole::TakeReplies() {
  std::vector<std::string> out;
  out.swap(replies_);
  return out;
}

void DevConsole::Clear() {
  lines_.clear();
  history_.clear();
  replies_.clear();
}

void DevConsole::Write(LogLevel level, const std::string& text) {
  Add(level == LogLevel::Error     ? Line::Kind::Error
      : level == LogLevel::Warning ? Line::Kind::Warning
                                   : Line::Kind::Info,
      text);
}

void DevConsole::Add(Line::Kind kind, const std::string& text) {
  lines_.push_back({kind, text});
  while (lines_.size() > MAX_LINES) lines_.pop_front();
}

void DevConsole::Reply(const std::string& text) {
  Add(Line::Kind::Reply, text);
  replies_.push_back(text);
}

}  // namespace engine
