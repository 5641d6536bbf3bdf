#include "core/ColorGenerator.h"

#include <string>
#include <utility>

#include "engine/Log.h"
#include "progression/PlayerStat.h"

namespace velmora {

void ColorGenerator::Awake() {
  instance_ = this;
}

void ColorGenerator::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

int ColorGenerator::DrawIndex(engine::RandomGenerator& generator, int n) {
  return n == 1 ? 0 : generator.Range(0, n - 1);
}

int ColorGenerator::DrawShared(int n) {
  return n == 1 ? 0 : engine::Random::Range(0, n - 1);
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
  _currentColorList = -1;
  if (colorsAmount > static_cast<int>(_colors.size())) {
    engine::Debug::LogError("ColorGenerator: level " + std::to_string(level) + " needs " +
                            std::to_string(colorsAmount) + " colours but the palette (_colors) holds " +
                            std::to_string(_colors.size()));
    colorAmount = 0;
    return false;
  }
  if (colorsAmount < 2 || elementAmount < 2) {
    // Mixing could never reach a board without a complete bottle.
    engine::Debug::LogError("ColorGenerator: a level needs at least 2 colours and 2 slots per bottle");
    colorAmount = 0;
    return false;
  }
  random = engine::RandomGenerator(static_cast<uint64_t>(static_cast<uint32_t>(LevelSeed(level))));
  std::vector<engine::Color> pool = _colors;
  for (int k = 0; k < colorAmount; ++k) {
    const int a = DrawIndex(random, static_cast<int>(pool.size()));
    _selectedColors.push_back(pool[static_cast<size_t>(a)]);
    pool.erase(pool.begin() + a);
  }
  GenerateColorList(level);
  return true;
}

void ColorGenerator::GenerateColorList(int level) {
  _colorList.clear();
  _currentColorList = -1;
  for (const engine::Color& c : _selectedColors) {
    for (int k = 0; k < _elementAmount; ++k) _colorList.push_back(c);
  }
  engine::Random::InitState(LevelSeed(level));
  if (level == 1) {
    // The first level is dealt by hand so that it is solvable in a couple of moves.
    if (_colorList.size() > 7) {
      SwapColorList(0, 6);
      SwapColorList(1, 7);
    }
    return;
  }
  const int n = static_cast<int>(_colorList.size());
  const int minimumSwaps = 50 * colorAmount;
  for (int i = 0; i < minimumSwaps || CheckWrong(); ++i) {
    const int index1 = DrawShared(n);
    const int index2 = DrawShared(n);
    SwapColorList(index1, index2);
  }
}

bool ColorGenerator::CheckWrong() const {
  for (size_t k = 0; k < _selectedColors.size(); ++k) {
    if (_elementAmount < 2) return true;
    const size_t begin = k * static_cast<size_t>(_elementAmount);
    bool allSame = true;
    for (int j = 1; j < _elementAmount; ++j) {
      if (_colorList[begin + static_cast<size_t>(j)] != _colorList[begin]) {
        allSame = false;
        break;
      }
    }
    if (allSame) return true;
  }
  return false;
}

void ColorGenerator::SwapColorList(int index1, int index2) {
  if (index1 == index2) return;
  std::swap(_colorList[static_cast<size_t>(index1)], _colorList[static_cast<size_t>(index2)]);
}

bool ColorGenerator::HasNextColor() const {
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
