/*
 * Turns JSON text into values and values into typed C++ fields, reporting failures as messages
 * instead of exceptions. Text goes first through a scan for nesting depth, then through the
 * library's event parser, whose events a stack-based builder assembles into one value. The field
 * readers share one path: look the member up, check its kind, convert it, and write the output
 * last. That order is what leaves the caller's output untouched on failure, so keep it when adding
 * a reader.
 */
#include "engine/Json.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// The -1 indent puts everything on one line; the replace handler is needed because the default one
// throws on invalid UTF-8.
std::string ToCompactJson(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

namespace {

// nlohmann's message is "[json.exception.parse_error.101] parse error at line 1, column 2: detail";
// keep the position and the detail, drop the library's prefix.
std::string DescribeParseError(const Json::parse_error& e) {
  std::string what = e.what();
  const size_t bracket = what.find("] ");
  if (bracket != std::string::npos) what = what.substr(bracket + 2);
  const std::string lead = "parse error at ";
  std::string position;
  std::string detail = what;
  if (what.compare(0, lead.size(), lead) == 0) {
    // The search starts after the lead, so the first ": " found is the one that closes the
    // position, even if the detail has more of them.
    const size_t colon = what.find(": ", lead.size());
    if (colon != std::string::npos) {
      position = what.substr(lead.size(), colon - lead.size());
      detail = what.substr(colon + 2);
    }
  }
  std::ostringstream out;
  out << "parse error at byte " << e.byte;
  if (!position.empty()) out << " (" << position << ")";
  out << ": " << detail;
  return out.str();
}

// The byte at which the text opens its (maxDepth + 1)-th nested array or object, or npos. Brackets
// inside strings do not count; a text that is not JSON at all is left to the parser to describe.
size_t FindTooDeep(const std::string& text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // the escaped byte cannot end the string
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With maxDepth 1, "[[1]]" reaches depth 2 at index 1 and is refused there; "[1],[2]" never
      // passes depth 1, since the closing bracket takes its level back.
      if (++depth > maxDepth) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // A stray closing bracket must not push the depth below zero, or later openings would be
      // undercounted.
      --depth;
    }
  }
  return std::string::npos;
}

// Builds the value as the library's parser does, but appends each object member without looking
// through the members before it (the ordered object's own insert does, which makes reading a large
// object quadratic: a score table of 100,000 records took seconds). A repeated key is still found, by a
// set of the keys once an object has more than a few, and as with the library the later value replaces
// the earlier one in its place.
class Builder final : public nlohmann::json_sax<Json> {
 public:
  bool null() override { return Put(Json(nullptr)); }
  bool boolean(bool value) override { return Put(Json(value)); }
  bool number_integer(number_integer_t value) override { return Put(Json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Put(Json(value)); }
  bool number_float(number_float_t value, const string_t&) override { return Put(Json(value)); }
  // The parser hands strings over by non-const reference, so they can be moved out instead of
  // copied.
  bool string(string_t& value) override { return Put(Json(std::move(value))); }
  bool binary(binary_t& value) override { return Put(Json::binary(std::move(value))); }
  bool start_object(std::size_t) override { return Open(Json::object()); }
  bool key(string_t& key) override {
    // The key waits in the innermost open frame until its value is complete. A nested object or
    // array opens its own frame above, so the key is still there when that one closes.
    stack_.back().key = std::move(key);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(Json::array()); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
    // Not every failure is a parse_error: a number too large for a double, such as 1e999, arrives
    // as an out_of_range exception, which has no byte position.
    if (const auto* parse = dynamic_cast<const Json::parse_error*>(&e)) {
      error_ = DescribeParseError(*parse);
    } else {
      error_ = std::string("parse error: ") + e.what();
    }
    // False stops the parser, and sax_parse then returns false to ParseJson.
    return false;
  }

  // Complete only once sax_parse has returned true; until the outermost value closes it is still
  // null.
  Json& Result() { return root_; }
  const std::string& Error() const { return error_; }

 private:
  static constexpr size_t kIndexFrom = 16;  // members looked through one by one up to here
  // One array or object still being filled. The key and index serve objects only and stay empty
  // for arrays.
  struct Frame {
    Json value;
    std::string key;
    std::unordered_map<std::string, size_t> index;  // key -> member position, once large
  };

  bool Open(Json value) {
    stack_.push_back(Frame{std::move(value), {}, {}});
    return true;
  }
  bool Close() {
    // The value is taken and the frame popped before Put, so that Put sees the parent as the top
    // frame, or an empty stack for the outermost value.
    Json value = std::move(stack_.back().value);
    stack_.pop_back();
    return Put(std::move(value));
  }
  // Places a finished value: as the root when nothing is open, at the end of an open array, or
  // under the waiting key of an open object.
  bool Put(Json value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return true;
    }
    Frame& frame = stack_.back();
    if (frame.value.is_array()) {
      frame.value.get_ref<Json::array_t&>().push_back(std::move(value));
      return true;
    }
    auto& members = frame.value.get_ref<Json::object_t&>();
    using Members = std::vector<Json::object_t::value_type, Json::object_t::allocator_type>;
    // Seen as its vector base, the object can be indexed by position and appended to directly; its
    // own operator[] takes a key and searches for it.
    Members& list = members;
    if (list.size() < kIndexFrom) {
      for (auto& member : list) {
        if (member.first == frame.key) {
          member.second = std::move(value);
          return true;
        }
      }
    } else {
      // Built once, when the 17th value arrives and 16 members are present. It is never empty
      // after that, so this test does not rebuild it. Positions stay right because members are
      // only appended or replaced in place, never removed.
      if (frame.index.empty()) {
        for (size_t i = 0; i < list.size(); ++i) frame.index.emplace(list[i].first, i);
      }
      auto found = frame.index.find(frame.key);
      if (found != frame.index.end()) {
        list[found->second].second = std::move(value);
        return true;
      }
      // Must come before the append below: the key is moved away there, and the size now is the
      // position the new member will get.
      frame.index.emplace(frame.key, list.size());
    }
    list.emplace_back(std::move(frame.key), std::move(value));
    return true;
  }

  std::vector<Frame> stack_;
  Json root_;
  std::string error_;
};

}  // namespace

bool ParseJson(const std::string& text, Json& out, std::string& error, int maxDepth) {
  // Checked on the raw text, so the parser never starts on a text that is too deep. The index
  // counts from 0 and the message from 1, hence the + 1.
  const size_t tooDeep = FindTooDeep(text, maxDepth);
  if (tooDeep != std::string::npos) {
    error = "parse error at byte " + std::to_string(tooDeep + 1) + ": nesting deeper than " +
            std::to_string(maxDepth) + " levels";
    return false;
  }
  try {
    Builder builder;
    if (!Json::sax_parse(text, &builder)) {
      error = builder.Error();
      return false;
    }
    // The only write to the output, reached after the whole text was accepted.
    out = std::move(builder.Result());
    return true;
  } catch (const Json::parse_error& e) {
    error = DescribeParseError(e);
  } catch (const std::exception& e) {
    error = std::string("parse error: ") + e.what();
  }
  return false;
}

bool LoadJsonFile(const std::string& path, Json& out, std::string& error) {
  // Binary mode keeps line endings as they are stored, so the byte in an error message is the byte
  // in the file.
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = path + ": cannot open file";
    return false;
  }
  std::ostringstream contents;
  // An empty file adds nothing here and is then refused by the parser, as empty text is not JSON.
  contents << file.rdbuf();
  if (file.bad()) {
    error = path + ": cannot read file";
    return false;
  }
  std::string parseError;
  if (!ParseJson(contents.str(), out, parseError)) {
    error = path + ": " + parseError;
    return false;
  }
  return true;
}

bool JsonToFloat(const Json& value, float& out) {
  if (!value.is_number()) return false;
  // Read as a double first, because converting a double beyond float range is undefined. 1e39 is
  // finite but above FLT_MAX, about 3.4e38, and is refused before the cast.
  const double d = value.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
  out = static_cast<float>(d);
  return true;
}

bool JsonToInt(const Json& value, int& out) {
  // Tested before is_number_integer, which is also true for unsigned values. The parser stores
  // 3000000000 as unsigned; it exceeds INT_MAX, 2147483647, and is refused here.
  if (value.is_number_unsigned()) {
    const uint64_t u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(INT_MAX)) return false;
    out = static_cast<int>(u);
    return true;
  }
  if (value.is_number_integer()) {
    const int64_t i = value.get<int64_t>();
    if (i < INT_MIN || i > INT_MAX) return false;
    out = static_cast<int>(i);
    return true;
  }
  if (value.is_number_float()) {
    // Tools sometimes write 3.0 for 3; 3.5 is a data error.
    const double d = value.get<double>();
    // The range test has to come before the cast, which is undefined for a double that does not
    // fit an int.
    if (!std::isfinite(d) || d != std::floor(d) || d < INT_MIN || d > INT_MAX) return false;
    out = static_cast<int>(d);
    return true;
  }
  return false;
}

namespace {

// Finds the member or explains why not.
const Json* FindField(const Json& obj, const std::string& field, std::string& error,
                      const std::string& where) {
  // Looking up a member needs an object, so a wrong container gets its own message. A member
  // holding null counts as found and is left to the caller's kind check.
  if (!obj.is_object()) {
    error = where + ": expected an object holding field '" + field + "'";
    return nullptr;
  }
  auto it = obj.find(field);
  if (it == obj.end()) {
    error = where + ": field '" + field + "' is missing";
    return nullptr;
  }
  // Points into obj, so it is good only while obj lives and is not changed.
  return &*it;
}

// Returns false in every case, so a reader can report and fail in one statement.
bool WrongKind(const std::string& field, const char* kind, std::string& error, const std::string& where) {
  error = where + ": field '" + field + "' must be " + kind;
  return false;
}

}  // namespace

bool ReadField(const Json& obj, const std::string& field, float& out, std::string& error,
               const std::string& where) {
  const Json* value = FindField(obj, field, error, where);
  if (!value) return false;
  if (!JsonToFloat(*value, out)) return WrongKind(field, "a number", error, where);
  return true;
}

namespace {

std::string Number(double value) {
  std::ostringstream out;
  // Stream formatting drops trailing zeros: 0.5 prints as "0.5", where std::to_string would give
  // "0.500000".
  out << value;
  return out.str();
}

}  // namespace

std::string OutOfRange(const std::string& where, const std::string& field, double min, double max,
                       double value) {
  return where + ": field '" + field + "' must be from " + Number(min) + " to " + Number(max) + " (it is " +
         Number(value) + ")";
}

bool ReadField(const Json& obj, const std::string& field, float& out, float min, float max,
               std::string& error, const std::string& where) {
  // Read into a local first, so a number that parses but lies outside the range never reaches the
  // output.
  float value = 0;
  if (!ReadField(obj, field, value, error, where)) return false;
  // Written as a negated "inside" test so that a NaN limit refuses the value; comparing with < and
  // > would let it through.
  if (!(value >= min && value <= max)) {
    error = OutOfRange(where, field, min, max, value);
    return false;
  }
  out = value;
  return true;
}

bool ReadField(const Json& obj, const std::string& field, int& out, std::string& error,
               const std::string& where) {
  const Json* value = FindField(obj, field, error, where);
  if (!value) return false;
  if (!JsonToInt(*value, out)) return WrongKind(field, "an integer", error, where);
  return true;
}

bool ReadField(const Json& obj, const std::string& field, bool& out, std::string& error,
               const std::string& where) {
  const Json* value = FindField(obj, field, error, where);
  if (!value) return false;
  if (!value->is_boolean()) return WrongKind(field, "true or false", error, where);
  out = value->get<bool>();
  return true;
}

bool ReadField(const Json& obj, const std::string& field, std::string& out, std::string& error,
               const std::string& where) {
  const Json* value = FindField(obj, field, error, where);
  if (!value) return false;
  if (!value->is_string()) return WrongKind(field, "a string", error, where);
  out = value->get<std::string>();
  return true;
}

bool ReadObject(const Json& obj, const std::string& field, Json& out, std::string& error,
                const std::string& where) {
  Json value;
  // The Json overload accepts a value of any kind, so the object check is made on this local copy
  // before the output changes.
  if (!ReadField(obj, field, value, error, where)) return false;
  if (!value.is_object()) {
    error = where + ": field '" + field + "' must be an object";
    return false;
  }
  out = std::move(value);
  return true;
}

bool ReadField(const Json& obj, const std::string& field, Json& out, std::string& error,
               const std::string& where) {
  const Json* value = FindField(obj, field, error, where);
  if (!value) return false;
  out = *value;
  return true;
}

bool ReadField(const Json& obj, const std::string& field, std::vector<float>& out, std::string& error,
               const std::string& where) {
  const Json* value = FindField(obj, field, error, where);
  if (!value) return false;
  if (!value->is_array()) return WrongKind(field, "an array of numbers", error, where);
  // Collected aside so one bad entry leaves the output as it was: [1, "x"] fails with "entry 1",
  // counted from 0. An empty array is valid and gives an empty vector.
  std::vector<float> numbers;
  numbers.reserve(value->size());
  for (size_t i = 0; i < value->size(); ++i) {
    float f = 0;
    if (!JsonToFloat((*value)[i], f)) {
      error = where + ": field '" + field + "' entry " + std::to_string(i) + " must be a number";
      return false;
    }
    numbers.push_back(f);
  }
  out = std::move(numbers);
  return true;
}

}  // namespace engine
