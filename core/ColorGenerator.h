#pragma once
// Holds the palette and hands out the colours of the level being laid out; the deal itself (which
// colours, how they are mixed) is rules::DealColors, seeded from the level number.
#include "engine/Component.h"
#include "engine/List.h"
#include "engine/Math.h"

namespace velmora {

class ColorGenerator : public engine::Component {
 public:
  static ColorGenerator* colorGenerator() { return instance_; }
  // Unsigned, so a stored level near the int limit wraps as a seed instead of overflowing.
  static int LevelSeed(int level);

  // Editor data: the palette.
  engine::List<engine::Color> _colors;

  // Prepares the current level (CurrentLVL of the player). False, with an error logged, when the
  // palette cannot supply the colours; the layout must then stop.
  bool setColorGenerator(int colorsAmount, int elementAmount);
  // The same for an explicit level number.
  bool setColorGenerator(int colorsAmount, int elementAmount, int level);
  engine::Color GetColor();
  bool HasNextColor() const;

  const engine::List<engine::Color>& SelectedColors() const { return _selectedColors; }
  const engine::List<engine::Color>& ColorList() const { return _colorList; }
  // Position of a colour in the palette, or -1.
  int PaletteIndex(engine::Color color) const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline ColorGenerator* instance_ = nullptr;
  engine::List<engine::Color> _selectedColors;
  int colorAmount = 0;
  int _elementAmount = 0;
  engine::List<engine::Color> _colorList;
  int _currentColorList = 0;
};

}  // namespace velmora
