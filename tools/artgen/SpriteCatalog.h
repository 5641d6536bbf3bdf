#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Canvas.h"

namespace artgen {

struct SpriteDef {
  std::string name;
  int width = 0;
  int height = 0;
  Vec2 pivot{0.5f, 0.5f};
  std::function<void(Canvas&)> draw;
};

// Every sprite the game refers to, by its contract name.
std::vector<SpriteDef> AllSprites();

}  // namespace artgen
