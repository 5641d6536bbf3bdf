/*
 * Puts the object at a fixed offset from its parent, with no rotation.
 */
#include "presentation/VFXSpiner.h"

#include "engine/GameObject.h"

namespace velmora {

void VFXSpiner::SetLeftVFX() {
  transform().SetLocalPosition({-4.33f, 5.18f, 0});
  transform().SetRotation(engine::Quaternion::Identity());
}

}  // namespace velmora
