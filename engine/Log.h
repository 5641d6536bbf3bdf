#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// "info", "warning" or "error".
const char* LogLevelName(LogLevel level);

class ILogSink {
 public:
  virtual ~ILogSink() = default;
  virtual void Write(LogLevel level, const std::string& text) = 0;
};

// The debug log. Lines go to every installed sink in the order the sinks were added. Sinks are not
// owned; none is installed by default, the application installs its own.
class Debug {
 public:
  static void Log(const std::string& text);
  static void LogWarning(const std::string& text);
  static void LogError(const std::string& text);
  static void Write(LogLevel level, const std::string& text);

  // Adding a sink twice has no effect. Removing a sink while a line is being written is safe: the
  // removed sink does not receive the rest of that line.
  static void AddSink(ILogSink* sink);
  static void RemoveSink(ILogSink* sink);

  // Values no log line may show: every line has them, in the forms a message could carry them (as
  // they are, JSON-escaped, percent-encoded or decoded), replaced by "<redacted>" before any sink sees
  // it. Replaces what `owner` registered before; empty values are ignored. Safe from any thread.
  static void SetSecrets(const std::string& owner, const std::vector<std::string>& values);
  // A line as the sinks get it: secrets redacted, control bytes and broken UTF-8 escaped ("\x1b"), and
  // cut after kMaxLineBytes with " (N more bytes)".
  static std::string Clean(const std::string& text);
  static constexpr size_t kMaxLineBytes = 2048;
};

// Keeps every line; tests read what was logged.
class MemoryLogSink : public ILogSink {
 public:
  using Line = std::pair<LogLevel, std::string>;

  void Write(LogLevel level, const std::string& text) override;

  const std::vector<Line>& Lines() const { return lines; }
  // Returns the lines so far and forgets them.
  std::vector<Line> Take();
  void Clear() { lines.clear(); }
  // True when a line of this level contains `text`.
  bool Contains(LogLevel level, const std::string& text) const;
  // How many lines (any level) contain `text`.
  int Count(const std::string& text) const;

 private:
  std::vector<Line> lines;
};

// Prints "[info] text" and so on, one line each, to stderr.
class StderrLogSink : public ILogSink {
 public:
  void Write(LogLevel level, const std::string& text) override;
};

}  // namespace engine
