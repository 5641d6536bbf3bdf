#pragma once
// A race as the shop shows it: its name, description and a preview of each look.
#include <string>

namespace velmora {

struct Prisoner {
  std::string name;
  std::string description;
  std::string maleGender;    // preview sprite
  std::string femaleGender;  // preview sprite
};

}  // namespace velmora
