#pragma once
// Factories for the bottle, its slots and the prisoners, built from the board data.
#include <memory>

#include "engine/Scene.h"
#include "presentation/MotionSettings.h"
#include "scene/GameData.h"

namespace velmora {

struct BoardTemplates {
  std::shared_ptr<const BoardData> board;
  std::shared_ptr<const MotionSettings> motion;  // null: the components' own defaults

  engine::Template Prisoner(engine::Scene& scene) const;
  engine::Template Slot(engine::Scene& scene) const;
  engine::Template Bottle(engine::Scene& scene) const;
};

}  // namespace velmora
