/*
 * Supplies the prison model's doorModel sprite as the piece PrisonArtDraw draws.
 */
#include "presentation/DoorDraw.h"

#include "presentation/PrisonModel.h"

namespace velmora {

const std::string& DoorDraw::Piece(const PrisonModel& model) const {
  return model.doorModel;
}

}  // namespace velmora
