#include "presentation/ElementDraw.h"

#include "engine/AudioSource.h"
#include "engine/ClipAnimation.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"

namespace velmora {

void ElementDraw::Missing(const char* field) const {
  engine::Debug::LogError(std::string("ElementDraw: ") + field + " is not set on '" + name() + "'");
}

void ElementDraw::Start() {
  SetSprite();
  // The mask keeps the shape of the clothes it started with, also across later skin changes.
  if (!_spriteMask) {
    Missing("_spriteMask");
  } else if (!_ColorSprite) {
    Missing("_ColorSprite");
  } else {
    _spriteMask->sprite = _ColorSprite->sprite;
  }
}

void ElementDraw::SetSprite() {
  if (spriteSource) spriteSource(*this);
}

void ElementDraw::SetColor(engine::Color color) {
  _color = color;
  if (!_ColorSprite) return Missing("_ColorSprite");
  _ColorSprite->color = color;
}

void ElementDraw::IsHide(bool isHide) {
  _isHidden = isHide;
  if (_hideSprite) {
    _hideSprite->SetActive(isHide);
  } else {
    Missing("_hideSprite");
  }
  if (_spriteMask) {
    _spriteMask->SetEnabled(!isHide);
  } else {
    Missing("_spriteMask");
  }
  SetSprite();
}

void ElementDraw::SetOrderLayer(int number) {
  // One slot spans less than 10 orders, so every prisoner is drawn over those of the slots below it.
  const int base = number * 10;
  auto order = [this](engine::SpriteRenderer* renderer, const char* field, int value) {
    if (!renderer) return Missing(field);
    renderer->sortingOrder = value;
  };
  order(_ColorSprite, "_ColorSprite", base + _ColorSpriteDefoultLayer);
  order(_NoColorSprite, "_NoColorSprite", base + _NoColorSpriteDefoultLayer);
  order(_specialTexture, "_specialTexture", base + _ColorSpriteDefoultLayer);
  if (!_hideSprite) return Missing("_hideSprite");
  if (_hideSprite->activeSelf()) {
    order(_hideColorSprite, "_hideColorSprite", base + _hideColorSpriteDefoultLayer);
    order(_hideNoColorSprite, "_hideNoColorSprite", base + _hideNoColorSpriteDefoultLayer);
  }
}

void ElementDraw::PlayDropAmim(bool isRight) {
  if (!animation) return Missing("animation");
  animation->SetClip(isRight ? _rightDrop : _lefrtDrop);
  animation->Play();
}

void ElementDraw::PlaySound() {
  if (!audioSource) return Missing("audioSource");
  audioSource->Play();
}

}  // namespace velmora
