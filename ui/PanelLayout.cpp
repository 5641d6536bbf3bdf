/*
 * Three small components that adjust the interface each frame from the state of other objects: one
 * places a panel's parts, one counts down to a button's appearance, one copies an image's fill.
 */
#include "ui/PanelLayout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "engine/Time.h"

namespace velmora {

void WellDoneLayout::LateUpdate() {
  engine::GameObject* row = _extraRow.Get();
  const int withRow = row && row->activeSelf() ? 1 : 0;
  // Positions are written only when the row is switched on or off, not on every frame.
  if (withRow == laidOut_) return;
  laidOut_ = withRow;
  if (auto* rect = GetComponent<engine::RectTransform>())
    rect->sizeDelta.y = withRow ? heightWithRow : heightWithoutRow;
  for (const Placement& p : placements) {
    if (engine::RectTransform* rect = p.rect.Get())
      rect->anchoredPosition = withRow ? p.withRow : p.withoutRow;
  }
}

std::string RevealCountdown::Words(const std::string& caption, float remaining) {
  // Rounds up, so 2.5 shows 3; the small offset keeps 3.00005 from showing 4. The text never goes
  // below 1.
  const int seconds = remaining > 0 ? static_cast<int>(std::ceil(remaining - 1e-4f)) : 0;
  return caption + " in " + std::to_string(seconds < 1 ? 1 : seconds);
}

void RevealCountdown::LateUpdate() {
  engine::GameObject* face = _face.Get();
  engine::GameObject* button = _button.Get();
  engine::GameObject* placeholder = _placeholder.Get();
  if (!placeholder) return;
  const bool waiting = face && face->activeInHierarchy() && button && !button->activeSelf();
  // The clock restarts only when waiting begins, so each new wait counts from the full delay.
  if (waiting && !waiting_) since_ = engine::Time::time();
  waiting_ = waiting;
  if (placeholder->activeSelf() != waiting) placeholder->SetActive(waiting);
  if (engine::Text* label = _label.Get(); label && waiting)
    label->text = Words(caption, delay - (engine::Time::time() - since_));
}

void FillMirror::LateUpdate() {
  const engine::Image* source = _source.Get();
  engine::Image* target = _target.Get();
  // Capped at full: a source of 0.9 with a scale of 1.2 gives 1.08, stored as 1.
  if (source && target) target->fillAmount = std::min(1.0f, source->fillAmount * scale);
}

}  // namespace velmora
