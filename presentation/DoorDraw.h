#pragma once
// Draws a cell's door in the prison art of the selected race.
#include "presentation/PrisonArtDraw.h"

namespace velmora {

class DoorDraw : public PrisonArtDraw {
 protected:
  const std::string& Piece(const PrisonModel& model) const override;
  const char* Kind() const override { return "DoorDraw"; }
};

}  // namespace velmora
