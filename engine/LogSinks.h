#pragma once
// The log's sinks that keep or print lines, and the secrets no line may show: what the application, the
// simulator and the tests set up around the log. Code that only writes lines includes "engine/Log.h".
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace engine {

// Values no log line may show: every line has them, in the forms a message could carry them (as
// they are, JSON-escaped, percent-encoded or decoded), replaced by "<redacted>" before any sink sees
// it. Replaces what `owner` registered before; empty values are ignored. Safe from any thread.
void SetLogSecrets(const std::string& owner, const std::vector<std::string>& values);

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
