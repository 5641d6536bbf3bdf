#pragma once
// The shapes on a prisoner that do not depend on seeing colour: with the colour-blind help on, a symbol
// for its palette colour on its uniform; on a hidden prisoner, always, a question mark on its hood, so a
// covered prisoner never passes for one more dark colour. Nothing here runs per frame: the prisoner's
// drawing refreshes it when its colour, cover or drawing order changes, and the option when it is switched.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
class SpriteRenderer;
}  // namespace engine

namespace velmora {

class ElementDraw;

class ColorSymbol final : public engine::Component {
 public:
  // Set by the prisoner template.
  ElementDraw* _draw = nullptr;
  engine::SpriteRenderer* _mark = nullptr;   // on a child of the cover group, so it shows with the cover
  engine::Vector3 _symbolPosition{0, 0, 0};  // where the symbol sits on the prisoner, and its size
  engine::Vector2 _symbolSize{1, 1};
  // On its own child of the prisoner, "Symbol": made the first time the symbol is shown, so a board
  // played without the colour-blind help carries none.
  engine::SpriteRenderer* _symbol = nullptr;

  // The symbol's sprite for a palette index.
  static std::string SpriteFor(int paletteIndex);
  bool SymbolShown() const;

  // Brings the symbol and the mark in line with the prisoner's colour, cover and drawing order and the
  // colour-blind option.
  void Refresh();
  // Every live symbol, after the option changed.
  static void RefreshAll();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  void MakeSymbol();

  static inline std::vector<ColorSymbol*> live_;

  engine::Color colour_{-1, -1, -1, -1};
  int index_ = -1;
};

}  // namespace velmora
