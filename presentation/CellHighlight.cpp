/*
 * Each frame LateUpdate compares the switcher's selected bottle with the one on this object. The
 * first match builds the glow child; after that it is only switched on and off, and its alpha
 * pulses while lit.
 */
#include "presentation/CellHighlight.h"

#include <cmath>

#include "core/Bottle.h"
#include "core/ElementSwitcher.h"
#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"

namespace velmora {

void CellHighlight::Start() {
  bottle_ = GetComponent<Bottle>();
}

bool CellHighlight::IsLit() const {
  return _glow && _glow->activeSelf();
}

void CellHighlight::MakeGlow() {
  _glow = gameObject()->CreateChild("Glow");
  _glow->transform().SetLocalPosition(_glowPosition);
  glowSprite_ = _glow->AddComponent<engine::SpriteRenderer>();
  glowSprite_->sprite = "cell_glow";
  glowSprite_->size = _glowSize;
}

void CellHighlight::LateUpdate() {
  ElementSwitcher* switcher = ElementSwitcher::Instance();
  const bool selected = switcher && bottle_ && switcher->SelctedBottle() == bottle_.Get();
  if (selected && !_glow) MakeGlow();
  if (!_glow) return;
  if (selected != _glow->activeSelf()) {
    _glow->SetActive(selected);
    // Restarting the clock makes every selection begin at full brightness.
    litFor_ = 0;
  }
  if (!selected || !glowSprite_) return;
  litFor_ += engine::Time::deltaTime();
  const float phase = pulsePeriod > 0 ? litFor_ / pulsePeriod : 0;
  // Alpha swings between 1 and 0.5: with a period of 0.9 s it is 0.5 at 0.45 s.
  glowSprite_->color.a = 0.75f + 0.25f * std::cos(phase * 6.2831853f);
}

}  // namespace velmora
