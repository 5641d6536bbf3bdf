#pragma once
// Draws a cell's door in the prison art of the selected race.
#include "presentation/PrisonArtDraw.h"
#include "presentation/PrisonModel.h"

namespace velmora {

class DoorDraw : public PrisonArtDraw {
 protected:
  const std::string& Piece(const PrisonModel& model) const override { return model.doorModel; }
  const char* Kind() const override { return "DoorDraw"; }
};

}  // namespace velmora
