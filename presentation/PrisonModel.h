#pragma once
// The prison art of one race: cell, door and screen background.
#include <string>

namespace velmora {

struct PrisonModel {
  std::string name;  // a label for the data's authors
  std::string cameraModel;
  std::string doorModel;
  std::string background;
};

}  // namespace velmora
