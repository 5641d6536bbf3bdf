/*
 * Shows a palette symbol on a prisoner while the option is on and its cover is off. Refresh
 * derives everything from the ElementDraw's renderers, so it must run after they have changed.
 * Awake and OnDestroy keep the static list of instances that RefreshAll walks when all of them
 * need updating.
 */
#include "presentation/ColorSymbol.h"

#include <string>
#include <vector>

#include "core/ColorGenerator.h"
#include "engine/GameObject.h"
#include "engine/SpriteRenderer.h"
#include "presentation/ElementDraw.h"
#include "ui/ColorSymbolsOption.h"

namespace velmora {

namespace {
// Over the prisoner's clothes and body, and over its cover while hidden (clothes order + 3 at most).
constexpr int kAboveFigure = 4;
}  // namespace

// Palette index 3 gives "symbol_3", so the sprite names must follow the palette's order.
std::string ColorSymbol::SpriteFor(int paletteIndex) {
  return "symbol_" + std::to_string(paletteIndex);
}

bool ColorSymbol::SymbolShown() const {
  return _symbol && _symbol->gameObject()->activeInHierarchy();
}

void ColorSymbol::MakeSymbol() {
  engine::GameObject* holder = gameObject()->CreateChild("Symbol");
  holder->transform().SetLocalPosition(_symbolPosition);
  _symbol = holder->AddComponent<engine::SpriteRenderer>();
  _symbol->size = _symbolSize;
}

void ColorSymbol::Awake() {
  live_.push_back(this);
}

void ColorSymbol::OnDestroy() {
  std::erase(live_, this);
}

void ColorSymbol::Start() {
  Refresh();
}

void ColorSymbol::RefreshAll() {
  for (ColorSymbol* symbol : live_) symbol->Refresh();
}

void ColorSymbol::Refresh() {
  if (!_draw || !_draw->_ColorSprite) return;
  const int order = _draw->_ColorSprite->sortingOrder + kAboveFigure;
  // Set ahead of the early return below, because the mark needs its order even when no symbol is
  // wanted.
  if (_mark) _mark->sortingOrder = order;
  const engine::GameObject* cover = _draw->_hideSprite;
  const bool hidden = cover && cover->activeSelf();
  const bool wanted = ColorSymbolsOption::Enabled() && !hidden;
  if (!wanted && !_symbol) return;  // nothing to show and nothing shown
  const engine::Color colour = _draw->_ColorSprite->color;
  // The palette is searched only when the tint differs from the last one seen. colour_ starts at
  // -1 in each channel, so an ordinary colour counts as new the first time.
  if (!(colour == colour_)) {
    colour_ = colour;
    ColorGenerator* colors = ColorGenerator::colorGenerator();
    index_ = colors ? colors->PaletteIndex(colour) : -1;
    if (index_ >= 0 && _symbol) _symbol->sprite = SpriteFor(index_);
  }
  const bool show = wanted && index_ >= 0;
  if (show && !_symbol) {
    MakeSymbol();
    _symbol->sprite = SpriteFor(index_);
  }
  engine::GameObject* holder = _symbol->gameObject();
  if (holder->activeSelf() != show) holder->SetActive(show);
  _symbol->sortingOrder = order;
}

}  // namespace velmora
