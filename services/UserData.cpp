/*
 * Converts a score record to compact JSON and back. Writing copies the fields as they are, while
 * reading goes through the database's own parser and record check before anything is accepted.
 */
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
  engine::RealtimeDatabase::ScoreRecord checked;
  if (!engine::RealtimeDatabase::CheckScoreRecord(value, checked, error)) return false;
  // Assigned only after both checks pass, so out keeps its old value on failure. The checked range
  // of 0 to 2^31 - 1 is what lets the casts to int32_t keep the value.
  out = UserData(engine::RealtimeDatabase::ShownName(checked.userName), static_cast<int32_t>(checked.steps),
                 static_cast<int32_t>(checked.passedLVLs));
  return true;
}

}  // namespace velmora
