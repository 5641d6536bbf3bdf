#pragma once
// Picks a level's colours from the palette and deals them out, mixed so that no bottle starts complete.
// Both generators are seeded from the level number, so a level always starts with the same board.
#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Random.h"

namespace velmora {

class ColorGenerator : public engine::Component {
 public:
  static ColorGenerator* colorGenerator() { return instance_; }
  // Unsigned, so a stored level near the int limit wraps as a seed instead of overflowing.
  static int LevelSeed(int level) { return static_cast<int>(static_cast<uint32_t>(level) + 1001u); }

  // Editor data: the palette.
  std::vector<engine::Color> _colors;

  // Prepares the current level (CurrentLVL of the player). False, with an error logged, when the
  // palette cannot supply the colours; the layout must then stop.
  bool setColorGenerator(int colorsAmount, int elementAmount);
  // The same for an explicit level number.
  bool setColorGenerator(int colorsAmount, int elementAmount, int level);
  engine::Color GetColor();
  bool HasNextColor() const;

  const std::vector<engine::Color>& SelectedColors() const { return _selectedColors; }
  const std::vector<engine::Color>& ColorList() const { return _colorList; }
  // Position of a colour in the palette, or -1.
  int PaletteIndex(engine::Color color) const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void GenerateColorList(int level);
  bool CheckWrong() const;
  void SwapColorList(int index1, int index2);
  // [0, n - 1): the last entry is never drawn; a single entry is entry 0.
  static int DrawIndex(engine::RandomGenerator& generator, int n);
  static int DrawShared(int n);

  static inline ColorGenerator* instance_ = nullptr;
  engine::RandomGenerator random;
  std::vector<engine::Color> _selectedColors;
  int colorAmount = 0;
  int _elementAmount = 0;
  std::vector<engine::Color> _colorList;
  int _currentColorList = 0;
};

}  // namespace velmora
