#pragma once
// Draws a cell in the prison art of the selected race.
#include "presentation/PrisonArtDraw.h"

namespace velmora {

class BottleDraw : public PrisonArtDraw {
 protected:
  const std::string& Piece(const PrisonModel& model) const override;
  const char* Kind() const override { return "BottleDraw"; }
};

}  // namespace velmora
