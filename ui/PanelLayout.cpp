#include "ui/PanelLayout.h"

#include <algorithm>

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"

namespace velmora {

void WellDoneLayout::LateUpdate() {
  engine::GameObject* row = _extraRow.Get();
  const int withRow = row && row->activeSelf() ? 1 : 0;
  if (withRow == laidOut_) return;
  laidOut_ = withRow;
  if (auto* rect = GetComponent<engine::RectTransform>())
    rect->sizeDelta.y = withRow ? heightWithRow : heightWithoutRow;
  for (const Placement& p : placements) {
    if (engine::RectTransform* rect = p.rect.Get())
      rect->anchoredPosition = withRow ? p.withRow : p.withoutRow;
  }
}

void FillMirror::LateUpdate() {
  const engine::Image* source = _source.Get();
  engine::Image* target = _target.Get();
  if (source && target) target->fillAmount = std::min(1.0f, source->fillAmount * scale);
}

}  // namespace velmora
