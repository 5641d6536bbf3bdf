/*
 * Converts the list of owned races to compact JSON and back. Reading checks the object, the field
 * and each element in turn, and reports the first failure through the error text.
 */
#include "progression/RacesShopData.h"

#include "engine/Json.h"

namespace velmora {

namespace {
constexpr const char* kMember = "purchasedRacesIndexes";
}

std::string RacesShopData::ToJson() const {
  engine::Json record = engine::Json::object();
  record[kMember] = purchasedRacesIndexes;
  return engine::ToCompactJson(record);
}

bool RacesShopData::FromJson(const std::string& text, RacesShopData& out, std::string& error) {
  engine::Json root;
  if (!engine::ParseJson(text, root, error)) return false;
  if (!root.is_object()) {
    error = "must be a JSON object";
    return false;
  }
  engine::Json list;
  if (!engine::ReadField(root, kMember, list, error, "owned races")) return false;
  if (!list.is_array()) {
    error = std::string("owned races: field '") + kMember + "' must be an array";
    return false;
  }
  RacesShopData parsed;
  // A new record already holds race 0; without this clear, a stored [0,3] would load as 0, 0, 3.
  parsed.purchasedRacesIndexes.clear();
  for (size_t i = 0; i < list.size(); ++i) {
    int index = 0;
    if (!engine::JsonToInt(list[i], index)) {
      error = std::string("owned races: ") + kMember + "[" + std::to_string(i) + "] must be an integer";
      return false;
    }
    parsed.purchasedRacesIndexes.push_back(index);
  }
  // Assigned only after every element has parsed, so a bad entry cannot leave a half-filled
  // result.
  out = std::move(parsed);
  return true;
}

}  // namespace velmora
