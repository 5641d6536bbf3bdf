#pragma once
// One record of the score table: a login, its total steps and the last level it completed.
#include <cstdint>
#include <string>

#include "engine/Json.h"

namespace velmora {

struct UserData {
  UserData() = default;
  UserData(std::string userName, int32_t steps, int32_t passedLVLs)
      : userName(std::move(userName)), steps(steps), passedLVLs(passedLVLs) {}

  std::string userName;
  int32_t steps = 0;
  int32_t passedLVLs = 0;

  // {"userName":"sam","steps":412,"passedLVLs":37}: exactly these members, in this order.
  std::string ToJson() const;
  // A record read back from the table. Members that are missing or of the wrong kind keep their
  // defaults (an integer must fit 32 bits); false when the text is not a JSON object at all.
  static bool FromJson(const std::string& json, UserData& out, std::string& error);

  bool operator==(const UserData&) const = default;
};

}  // namespace velmora
