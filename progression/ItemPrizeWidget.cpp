/*
 * Shows one gift by setting the picture and the number label. The two are handled separately, so a
 * missing image is logged and the label is still updated.
 */
#include "progression/ItemPrizeWidget.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Text.h"

namespace velmora {

void ItemPrizeWidget::Init(const std::string& sprite, GiftType /*giftType*/, int32_t number) {
  if (engine::Image* image = _image.Get()) {
    image->sprite = sprite;
  } else {
    engine::Debug::LogError("ItemPrizeWidget: _image is not set");
  }
  engine::Text* label = _number.Get();
  if (!label) {
    engine::Debug::LogError("ItemPrizeWidget: _number is not set");
    return;
  }
  if (number == 0) {
    label->gameObject()->SetActive(false);
    return;
  }
  // Needed because an earlier call with 0 may have hidden the label.
  label->gameObject()->SetActive(true);
  label->text = std::to_string(number);
}

}  // namespace velmora
