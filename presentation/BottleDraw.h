#pragma once
// Draws a cell in the prison art of the selected race.
#include "presentation/PrisonArtDraw.h"
#include "presentation/PrisonModel.h"

namespace velmora {

class BottleDraw : public PrisonArtDraw {
 protected:
  const std::string& Piece(const PrisonModel& model) const override { return model.cameraModel; }
  const char* Kind() const override { return "BottleDraw"; }
};

}  // namespace velmora
