#pragma once
// One entry of the prize pool: a race (Id = its catalogue index) or coins (Id = the amount).
#include <cstdint>

namespace velmora {

enum class GiftType { NONE = 0, RACE = 1, MONEY = 2 };

struct GiftData {
  GiftData(GiftType type, int32_t id) : Type(type), Id(id) {}

  GiftType Type = GiftType::NONE;
  int32_t Id = 0;

  bool operator==(const GiftData&) const = default;
};

}  // namespace velmora
