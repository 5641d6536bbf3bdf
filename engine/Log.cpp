#include "engine/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {

struct SinkList {
  std::vector<ILogSink*> sinks;  // removed entries become null while a write is in progress
  int writeDepth = 0;
};

SinkList& Sinks() {
  static SinkList list;  // function-local so logging from static initialisers is safe
  return list;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

void Debug::Log(const std::string& text) {
  Write(LogLevel::Info, text);
}
void Debug::LogWarning(const std::string& text) {
  Write(LogLevel::Warning, text);
}
void Debug::LogError(const std::string& text) {
  Write(LogLevel::Error, text);
}

void Debug::Write(LogLevel level, const std::string& text) {
  SinkList& list = Sinks();
  // Sinks added during this write see the next line, not this one.
  const size_t count = list.sinks.size();
  ++list.writeDepth;
  for (size_t i = 0; i < count; ++i) {
    if (ILogSink* sink = list.sinks[i]) sink->Write(level, text);
  }
  if (--list.writeDepth == 0) {
    list.sinks.erase(std::remove(list.sinks.begin(), list.sinks.end(), nullptr), list.sinks.end());
  }
}

void Debug::AddSink(ILogSink* sink) {
  if (!sink) return;
  SinkList& list = Sinks();
  if (std::find(list.sinks.begin(), list.sinks.end(), sink) != list.sinks.end()) return;
  list.sinks.push_back(sink);
}

void Debug::RemoveSink(ILogSink* sink) {
  if (!sink) return;
  SinkList& list = Sinks();
  auto it = std::find(list.sinks.begin(), list.sinks.end(), sink);
  if (it == list.sinks.end()) return;
  if (list.writeDepth > 0) {
    *it = nullptr;  // indices of a running write must stay valid
  } else {
    list.sinks.erase(it);
  }
}

void MemoryLogSink::Write(LogLevel level, const std::string& text) {
  lines.emplace_back(level, text);
}

std::vector<MemoryLogSink::Line> MemoryLogSink::Take() {
  std::vector<Line> taken;
  taken.swap(lines);
  return taken;
}

bool MemoryLogSink::Contains(LogLevel level, const std::string& text) const {
  for (const Line& line : lines) {
    if (line.first == level && line.second.find(text) != std::string::npos) return true;
  }
  return false;
}

int MemoryLogSink::Count(const std::string& text) const {
  int n = 0;
  for (const Line& line : lines) {
    if (line.second.find(text) != std::string::npos) ++n;
  }
  return n;
}

void StderrLogSink::Write(LogLevel level, const std::string& text) {
  std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), text.c_str());
}

}  // namespace engine
