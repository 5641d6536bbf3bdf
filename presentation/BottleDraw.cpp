/*
 * Supplies the prison model's cameraModel sprite as the piece PrisonArtDraw draws.
 */
#include "presentation/BottleDraw.h"

#include "presentation/PrisonModel.h"

namespace velmora {

const std::string& BottleDraw::Piece(const PrisonModel& model) const {
  return model.cameraModel;
}

}  // namespace velmora
