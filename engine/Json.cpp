#include "engine/Json.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>

namespace engine {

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
      if (++depth > maxDepth) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::string::npos;
}

template <class Document>
bool ParseInto(const std::string& text, Document& out, std::string& error, int maxDepth) {
  const size_t tooDeep = FindTooDeep(text, maxDepth);
  if (tooDeep != std::string::npos) {
    error = "parse error at byte " + std::to_string(tooDeep + 1) + ": nesting deeper than " +
            std::to_string(maxDepth) + " levels";
    return false;
  }
  try {
    Document parsed = Document::parse(text);
    out = std::move(parsed);
    return true;
  } catch (const nlohmann::json::parse_error& e) {
    error = DescribeParseError(e);
  } catch (const std::exception& e) {
    error = std::string("parse error: ") + e.what();
  }
  return false;
}

}  // namespace

bool ParseJson(const std::string& text, Json& out, std::string& error, int maxDepth) {
  return ParseInto(text, out, error, maxDepth);
}

bool ParseJsonSorted(const std::string& text, nlohmann::json& out, std::string& error, int maxDepth) {
  return ParseInto(text, out, error, maxDepth);
}

bool LoadJsonFile(const std::string& path, Json& out, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = path + ": cannot open file";
    return false;
  }
  std::ostringstream contents;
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
  const double d = value.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
  out = static_cast<float>(d);
  return true;
}

bool JsonToInt(const Json& value, int& out) {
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
  if (!obj.is_object()) {
    error = where + ": expected an object holding field '" + field + "'";
    return nullptr;
  }
  auto it = obj.find(field);
  if (it == obj.end()) {
    error = where + ": field '" + field + "' is missing";
    return nullptr;
  }
  return &*it;
}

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
  float value = 0;
  if (!ReadField(obj, field, value, error, where)) return false;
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
