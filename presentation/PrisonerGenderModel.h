#pragma once
// One look of a race: the untinted body and the clothes that take the slot's colour. The names are
// shared with the renderers that show them (engine::StringField::Shared), so dressing a prisoner copies
// no text.
#include "engine/StringField.h"

namespace velmora {

struct PrisonerGenderModel {
  engine::StringField gameModel;   // body sprite
  engine::StringField clothModel;  // clothes sprite
};

}  // namespace velmora
