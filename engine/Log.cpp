/*
 * Cleans each log line once and passes it to the registered sinks in the order they were added.
 * Cleaning replaces known secrets with a marker, writes unprintable bytes as hex escapes and caps
 * the length. Secrets are registered per owner and expanded into the spellings they may take in
 * JSON or in a URL, and those are what each line is searched for. Sinks are held as plain pointers
 * and never deleted here, so a sink must be removed before it is destroyed.
 */
#include "engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "engine/LogSinks.h"

namespace engine {

namespace {

struct SinkList {
  std::vector<ILogSink*> sinks;  // removed entries become null while a write is in progress
  // Counts writes in progress, nested ones included, since a sink may itself log from its Write.
  int writeDepth = 0;
};

SinkList& Sinks() {
  static SinkList list;  // function-local so logging from static initialisers is safe
  return list;
}

constexpr const char* kRedacted = "<redacted>";
constexpr char kHex[] = "0123456789ABCDEF";

struct SecretList {
  std::mutex mutex;
  // The values as given, kept so that a change by one owner can rebuild the forms without losing
  // those of the others.
  std::map<std::string, std::vector<std::string>> byOwner;
  std::vector<std::string> forms;  // every form of every secret, longest first
};

SecretList& Secrets() {
  static SecretList list;
  return list;
}

std::string JsonEscaped(const std::string& text) {
  std::string out;
  // Unsigned, because a byte from 0x80 up could be negative as a plain char and would pass for a
  // control character below.
  for (const unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xf];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

// Encodes all but the characters a URL may carry as they are. Both cases of hex digits are in use,
// so the caller picks one: "/" is %2F, or %2f with lower set.
std::string PercentEncoded(const std::string& text, bool lower) {
  std::string out;
  for (const unsigned char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      const char high = kHex[c >> 4];
      const char low = kHex[c & 0xf];
      out += '%';
      out += lower && high > '9' ? static_cast<char>(high - 'A' + 'a') : high;
      out += lower && low > '9' ? static_cast<char>(low - 'A' + 'a') : low;
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a complete escape is decoded; anything else is kept as it stands, so "%41%4" gives
    // "A%4".
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Length of the valid UTF-8 sequence at text[i] that is not a C1 control, or 0.
size_t PrintableSequence(const std::string& text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  size_t length = 0;
  unsigned int code = 0;
  // The lead byte gives the length and the first bits. 0xC0 and 0xC1 could only start overlong
  // forms, and bytes above 0xF4 would pass U+10FFFF; these and stray continuation bytes get 0.
  if (c >= 0xc2 && c <= 0xdf) {
    length = 2;
    code = c & 0x1f;
  } else if (c >= 0xe0 && c <= 0xef) {
    length = 3;
    code = c & 0x0f;
  } else if (c >= 0xf0 && c <= 0xf4) {
    length = 4;
    code = c & 0x07;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xc0) != 0x80) return 0;
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    code = (code << 6) | (byte(i + k) & 0x3f);
  }
  // The smallest code each length may carry, indexed by length. A lower one is an overlong
  // spelling, such as E0 80 80, and is refused along with the surrogates.
  const unsigned int least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  if (code >= 0x80 && code <= 0x9f) return 0;  // C1 controls steer a terminal too
  return length;
}

std::string Redacted(std::string text) {
  SecretList& list = Secrets();
  std::lock_guard<std::mutex> lock(list.mutex);
  // Longest first matters when one secret contains another: with "abc" and "abcdef", replacing the
  // short one first would leave "def" readable.
  for (const std::string& form : list.forms) {
    // The search goes on behind the inserted marker; a form that occurs within the marker itself
    // would otherwise be found there again without end.
    for (size_t at = text.find(form); at != std::string::npos;
         at = text.find(form, at + std::strlen(kRedacted))) {
      text.replace(at, form.size(), kRedacted);
    }
  }
  return text;
}

}  // namespace

std::string Debug::Clean(const std::string& text) {
  // Done before escaping and cutting, either of which could break up a secret so that the search
  // no longer finds it.
  const std::string redacted = Redacted(text);
  std::string out;
  size_t i = 0;
  // The limit is tested before each piece, and a piece adds at most 4 bytes, so the text can end
  // up to 3 bytes over it, plus the note about the rest.
  for (; i < redacted.size() && out.size() < kMaxLineBytes; ++i) {
    const unsigned char c = static_cast<unsigned char>(redacted[i]);
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else if (const size_t length = c >= 0x80 ? PrintableSequence(redacted, i) : 0; length > 0) {
      out.append(redacted, i, length);
      // The loop's own ++i steps over the last byte of the sequence.
      i += length - 1;
    } else {
      // A newline becomes \x0A, so one message cannot spread over several lines.
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xf];
    }
  }
  if (i < redacted.size()) out += " (" + std::to_string(redacted.size() - i) + " more bytes)";
  return out;
}

void SetLogSecrets(const std::string& owner, const std::vector<std::string>& values) {
  SecretList& list = Secrets();
  std::lock_guard<std::mutex> lock(list.mutex);
  // Replaces what the owner registered before; an empty list withdraws its secrets.
  list.byOwner[owner] = values;
  std::set<std::string> forms;
  for (const auto& [name, secrets] : list.byOwner) {
    for (const std::string& secret : secrets) {
      if (secret.empty()) continue;
      // The set drops spellings that coincide: "a/b" leaves three, namely itself, "a%2Fb" and
      // "a%2fb", while "abc" leaves one.
      for (const std::string& form : {secret, JsonEscaped(secret), PercentEncoded(secret, false),
                                      PercentEncoded(secret, true), PercentDecoded(secret)}) {
        // An empty form would match at every position of a line.
        if (!form.empty()) forms.insert(form);
      }
    }
  }
  list.forms.assign(forms.begin(), forms.end());
  std::stable_sort(list.forms.begin(), list.forms.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  // Reached only by a value that is none of the enumerators.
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
void Debug::Log(const char* text) {
  Write(LogLevel::Info, std::string(text));
}
void Debug::LogWarning(const char* text) {
  Write(LogLevel::Warning, std::string(text));
}
void Debug::LogError(const char* text) {
  Write(LogLevel::Error, std::string(text));
}

void Debug::Write(LogLevel level, const std::string& raw) {
  const std::string text = Clean(raw);
  SinkList& list = Sinks();
  // Sinks added during this write see the next line, not this one.
  const size_t count = list.sinks.size();
  // While this is above zero, RemoveSink blanks entries instead of erasing them.
  ++list.writeDepth;
  for (size_t i = 0; i < count; ++i) {
    // Fetched by index on every pass, because a sink may add another during its Write and so move
    // the vector's storage.
    if (ILogSink* sink = list.sinks[i]) sink->Write(level, text);
  }
  // Only the outermost write drops the blanked entries; a nested one would shift the indices of
  // the loop around it.
  if (--list.writeDepth == 0) {
    list.sinks.erase(std::remove(list.sinks.begin(), list.sinks.end(), nullptr), list.sinks.end());
  }
}

void Debug::AddSink(ILogSink* sink) {
  if (!sink) return;
  SinkList& list = Sinks();
  // Adding a sink twice has no effect, so it receives each line once.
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
  // Swapping hands the lines over without copying and leaves the sink empty for the next Take.
  taken.swap(lines);
  return taken;
}

bool MemoryLogSink::Contains(LogLevel level, const std::string& text) const {
  for (const Line& line : lines) {
    // Matches any part of the line, at this exact level; an empty text matches each line of the
    // level.
    if (line.first == level && line.second.find(text) != std::string::npos) return true;
  }
  return false;
}

int MemoryLogSink::Count(const std::string& text) const {
  int n = 0;
  for (const Line& line : lines) {
    // Counts lines of every level, not occurrences: a line holding the text twice adds one.
    if (line.second.find(text) != std::string::npos) ++n;
  }
  return n;
}

void StderrLogSink::Write(LogLevel level, const std::string& text) {
  // The text is an argument, not the format, so percent signs in it print as they are. Zero bytes,
  // which would end it early, reach here from Debug::Write already escaped as \x00.
  std::fprintf(stderr, "[%s] %s\n", LogLevelName(level), text.c_str());
}

}  // namespace engine
