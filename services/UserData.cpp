#include "services/UserData.h"

#include "engine/services/RealtimeDatabase.h"

namespace velmora {

std::string UserData::ToJson() const {
  engine::Json record = engine::Json::object();
  record["userName"] = userName;
  record["steps"] = steps;
  record["passedLVLs"] = passedLVLs;
  return engine::ToCompactJson(record);
}

bool UserData::FromJson(const std::string& json, UserData& out, std::string& error) {
  engine::Json value;
  if (!engine::RealtimeDatabase::ParseOutsideJson(json, value, error)) return false;
  if (!value.is_object()) {
    error = "a score record must be an object";
    return false;
  }
  UserData record;
  auto name = value.find("userName");
  if (name != value.end() && name->is_string()) record.userName = name->get<std::string>();
  int number = 0;
  auto steps = value.find("steps");
  if (steps != value.end() && engine::JsonToInt(*steps, number)) record.steps = number;
  auto lvls = value.find("passedLVLs");
  if (lvls != value.end() && engine::JsonToInt(*lvls, number)) record.passedLVLs = number;
  out = std::move(record);
  return true;
}

}  // namespace velmora
