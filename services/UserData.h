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
  // A record read back from the table, checked: false with the reason unless it is an object with a
  // userName that is a text and not empty, and steps and passedLVLs that are integers from 0 to 2^31 - 1.
  // The name comes back as a table shows it: at most 64 characters, a longer one cut with "…".
  static bool FromJson(const std::string& json, UserData& out, std::string& error);

  bool operator==(const UserData&) const = default;
};

}  // namespace velmora
