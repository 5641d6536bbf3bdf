#pragma once
// The gift that was won: its picture and, for coins, the amount.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/StringFwd.h"
#include "progression/GiftData.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace velmora {

class ItemPrizeWidget : public engine::Component {
 public:
  // Scene data.
  engine::Ref<engine::Image> _image;
  engine::Ref<engine::Text> _number;

  // A number of 0 hides the number label.
  void Init(const std::string& sprite, GiftType giftType, int32_t number);
};

}  // namespace velmora
