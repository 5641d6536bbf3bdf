#pragma once
// One look of a race: the untinted body and the clothes that take the slot's colour.
#include <string>

namespace velmora {

struct PrisonerGenderModel {
  std::string gameModel;   // body sprite
  std::string clothModel;  // clothes sprite
};

}  // namespace velmora
