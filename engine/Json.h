#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/JsonFwd.h"

namespace engine {

// No whitespace: {"purchasedRacesIndexes":[0,3]}. Invalid UTF-8 in strings is replaced, not thrown.
std::string ToCompactJson(const Json& value);

// Deepest nesting of arrays and objects accepted from stored or outside data. Our own files nest a few
// levels; a text nested thousands deep would only exhaust the stack of whatever walks it later.
constexpr int kMaxJsonDepth = 64;

// Never throws. On failure `out` is left as it was and `error` says what went wrong and at which byte.
// A text nesting arrays and objects deeper than maxDepth is invalid ("parse error at byte N: nesting
// deeper than 64 levels") and is refused before any of it is built.
bool ParseJson(const std::string& text, Json& out, std::string& error, int maxDepth = kMaxJsonDepth);

// As ParseJson, with `error` naming the file ("<path>: cannot open file", "<path>: parse error at
// byte N ...").
bool LoadJsonFile(const std::string& path, Json& out, std::string& error);

// Field readers for data loading. On failure `out` is untouched and `error` is
// "<where>: field '<field>' is missing" or "<where>: field '<field>' must be <kind>".
// Floats accept any number; ints accept only integral numbers that fit an int.
bool ReadField(const Json& obj, const std::string& field, float& out, std::string& error,
               const std::string& where);
bool ReadField(const Json& obj, const std::string& field, int& out, std::string& error,
               const std::string& where);
bool ReadField(const Json& obj, const std::string& field, bool& out, std::string& error,
               const std::string& where);
bool ReadField(const Json& obj, const std::string& field, std::string& out, std::string& error,
               const std::string& where);
// A number from min to max, both included; outside it, "<where>: field '<field>' must be from <min> to
// <max> (it is <value>)". For values that parse but make no sense: a camera size of 0, a time of 1e38.
bool ReadField(const Json& obj, const std::string& field, float& out, float min, float max,
               std::string& error, const std::string& where);
// The message of a value outside [min, max], for checks that are not on a single field.
std::string OutOfRange(const std::string& where, const std::string& field, double min, double max,
                       double value);
// Any value, copied as it is.
bool ReadField(const Json& obj, const std::string& field, Json& out, std::string& error,
               const std::string& where);
// A member that must itself be an object (a section of a data file).
bool ReadObject(const Json& obj, const std::string& field, Json& out, std::string& error,
                const std::string& where);
// An array of numbers.
bool ReadField(const Json& obj, const std::string& field, std::vector<float>& out, std::string& error,
               const std::string& where);

// Conversions shared by the field readers, for values that are not object members (array entries).
bool JsonToFloat(const Json& value, float& out);
bool JsonToInt(const Json& value, int& out);

}  // namespace engine
