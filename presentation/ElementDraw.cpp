/*
 * Dresses one prisoner. SetSprite puts the model's clothes and body on both the open and the cover
 * renderers, while SetColor, IsHide and SetOrderLayer change tint, cover and drawing order. Start
 * ties SetSprite to the wallet's race and gender events, and OnDestroy unties it. Changes of tint,
 * cover or order end by refreshing the symbol, which reads its state back from these renderers.
 */
#include "presentation/ElementDraw.h"

#include <string>

#include "engine/AudioSource.h"
#include "engine/ClipAnimation.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"
#include "presentation/ColorSymbol.h"
#include "presentation/GameAssetsManager.h"
#include "presentation/PrisonerGenderModel.h"
#include "progression/GameDataManager.h"

namespace velmora {

void ElementDraw::Missing(const char* field) const {
  engine::Debug::LogError(std::string("ElementDraw: ") + field + " is not set on '" + name() + "'");
}

void ElementDraw::Start() {
  // A board without a wallet (tools, tests) keeps the art it was given.
  if (GameDataManager* wallet = GameDataManager::Instance()) {
    _wallet = wallet;
    wallet->ChangeRaceEventSubscribe(engine::Action<>::Bind<&ElementDraw::SetSprite>(this));
    wallet->ChangeGenderEventSubscribe(engine::Action<>::Bind<&ElementDraw::SetSprite>(this));
  }
  // Has to come before the mask is filled below, or the mask would copy the sprite from before the
  // prisoner was dressed.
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

void ElementDraw::OnDestroy() {
  if (GameDataManager* wallet = _wallet.Get()) {
    wallet->ChangeRaceEventUnSubscribe(engine::Action<>::Bind<&ElementDraw::SetSprite>(this));
    wallet->ChangeGenderEventUnSubscribe(engine::Action<>::Bind<&ElementDraw::SetSprite>(this));
  }
}

void ElementDraw::SetSprite() {
  // A set spriteSource takes over completely: the catalogue is not asked and no renderer is
  // touched here.
  if (spriteSource) return spriteSource(*this);
  GameAssetsManager* assets = GameAssetsManager::Instance();
  if (!assets) return;
  const PrisonerGenderModel* model = assets->GetPrisonerModel();
  if (!model) return;  // logged by the catalogue
  // Only sprites change here: tints, orders and the cover's state belong to the slot.
  auto put = [this](engine::SpriteRenderer* renderer, const char* field, const engine::StringField& sprite) {
    if (!renderer) return Missing(field);
    renderer->sprite = sprite;
  };
  // Clothes go on _ColorSprite, the renderer SetColor tints, and the body on _NoColorSprite, which
  // keeps its own colours. The cover pair gets the same two sprites.
  put(_ColorSprite, "_ColorSprite", model->clothModel);
  put(_hideColorSprite, "_hideColorSprite", model->clothModel);
  put(_NoColorSprite, "_NoColorSprite", model->gameModel);
  put(_hideNoColorSprite, "_hideNoColorSprite", model->gameModel);
}

void ElementDraw::SetColor(engine::Color color) {
  // Stored before the check, so the colour is remembered even without a renderer.
  _color = color;
  if (!_ColorSprite) return Missing("_ColorSprite");
  _ColorSprite->color = color;
  if (symbols) symbols->Refresh();
}

void ElementDraw::IsHide(bool isHide) {
  _isHidden = isHide;
  if (_hideSprite) {
    _hideSprite->SetActive(isHide);
  } else {
    Missing("_hideSprite");
  }
  if (_spriteMask) {
    // Mask and cover are opposites: the mask works only while the prisoner is uncovered.
    _spriteMask->SetEnabled(!isHide);
  } else {
    Missing("_spriteMask");
  }
  SetSprite();
  // Runs after SetActive because Refresh reads the cover's active state.
  if (symbols) symbols->Refresh();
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
  // Placed after _ColorSprite has its new order, from which the symbol and the mark take theirs,
  // and before the returns for the cover.
  if (symbols) symbols->Refresh();
  if (!_hideSprite) return Missing("_hideSprite");
  // The cover's renderers get an order only while it is active, so IsHide(true) belongs before
  // this call.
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
