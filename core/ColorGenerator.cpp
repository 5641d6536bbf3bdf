/*
 * Deals a level's colours once, then hands them out one at a time. Setup clears the previous deal,
 * turns the palette into indices, lets the rules deal from the level number, and copies the result
 * into two lists: the colours picked and the colour of each slot. GetColor then walks the slot
 * list with a cursor, so setup must succeed before slots are filled. Failed setup leaves both
 * lists empty, and HasNextColor answers false.
 */
#include "core/ColorGenerator.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Random.h"
#include "progression/PlayerStat.h"
#include "rules/Deal.h"

namespace velmora {

int ColorGenerator::LevelSeed(int level) {
  return rules::LevelSeed(level);
}

void ColorGenerator::Awake() {
  instance_ = this;
}

void ColorGenerator::OnDestroy() {
  // If a newer generator has already registered itself, the old one's destruction must not clear
  // that pointer.
  if (instance_ == this) instance_ = nullptr;
}

bool ColorGenerator::setColorGenerator(int colorsAmount, int elementAmount) {
  PlayerStat* player = PlayerStat::Player();
  if (!player) {
    engine::Debug::LogError("ColorGenerator: no PlayerStat, the level number (seed) is unknown");
    return false;
  }
  return setColorGenerator(colorsAmount, elementAmount, player->CurrentLVL());
}

bool ColorGenerator::setColorGenerator(int colorsAmount, int elementAmount, int level) {
  colorAmount = colorsAmount;
  _elementAmount = elementAmount;
  _selectedColors.clear();
  _colorList.clear();
  // GetColor advances before it reads, so the cursor starts one before the first entry.
  _currentColorList = -1;
  if (colorsAmount > static_cast<int>(_colors.size())) {
    engine::Debug::LogError("ColorGenerator: level " + std::to_string(level) + " needs " +
                            std::to_string(colorsAmount) + " colours but the palette (_colors) holds " +
                            std::to_string(_colors.size()));
    colorAmount = 0;
    return false;
  }
  // The deal knows a palette entry by the first entry of the same colour.
  std::vector<int> palette;
  palette.reserve(_colors.size());
  // Duplicates share an index: a palette of red, red, blue becomes 0, 0, 2.
  for (const engine::Color& c : _colors) palette.push_back(PaletteIndex(c));
  rules::Dealt dealt;
  std::string error;
  if (!rules::DealColors(level, palette, colorsAmount, elementAmount, dealt, &error)) {
    engine::Debug::LogError("ColorGenerator: " + error);
    colorAmount = 0;
    return false;
  }
  for (int p : dealt.picked) _selectedColors.push_back(_colors[static_cast<size_t>(p)]);
  for (int p : dealt.slots) _colorList.push_back(_colors[static_cast<size_t>(p)]);
  // The shared generator is left where the mixing left it, as the game has always done.
  engine::Random::InitState(rules::LevelSeed(level));
  // Must follow the seeding, which makes the end position independent of earlier draws.
  engine::Random::Shared().Advance(dealt.mixingDraws);
  return true;
}

bool ColorGenerator::HasNextColor() const {
  // With 8 colours and the cursor at 7, 8 < 8 is false and the list is used up.
  return _currentColorList + 1 < static_cast<int>(_colorList.size());
}

engine::Color ColorGenerator::GetColor() {
  if (!HasNextColor()) {
    engine::Debug::LogError("ColorGenerator: GetColor asked for more colours than the level holds");
    return engine::Color(0, 0, 0, 0);
  }
  ++_currentColorList;
  return _colorList[static_cast<size_t>(_currentColorList)];
}

int ColorGenerator::PaletteIndex(engine::Color color) const {
  for (size_t i = 0; i < _colors.size(); ++i) {
    if (_colors[i] == color) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace velmora
