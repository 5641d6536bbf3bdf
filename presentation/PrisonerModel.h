#pragma once
// The prisoner art of one race, both looks.
#include <string>

#include "presentation/PrisonerGenderModel.h"

namespace velmora {

struct PrisonerModel {
  std::string Name;  // a label for the data's authors
  PrisonerGenderModel maleModel;
  PrisonerGenderModel femaleModel;
};

}  // namespace velmora
