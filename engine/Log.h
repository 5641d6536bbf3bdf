#pragma once

#include <cstddef>

#include "engine/StringFwd.h"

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
  // The same for a literal, so a file that logs fixed messages needs no <string> of its own.
  static void Log(const char* text);
  static void LogWarning(const char* text);
  static void LogError(const char* text);

  // Adding a sink twice has no effect. Removing a sink while a line is being written is safe: the
  // removed sink does not receive the rest of that line.
  static void AddSink(ILogSink* sink);
  static void RemoveSink(ILogSink* sink);

  // A line as the sinks get it: secrets redacted, control bytes and broken UTF-8 escaped ("\x1b"), and
  // cut after kMaxLineBytes with " (N more bytes)".
  static std::string Clean(const std::string& text);
  static constexpr size_t kMaxLineBytes = 2048;
};

}  // namespace engine
