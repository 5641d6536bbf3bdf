#pragma once
// The closing effect of a filled cell: two hammer blows, then the cell counts as filled.
#include "engine/Component.h"
#include "engine/List.h"
#include "engine/StringField.h"

namespace engine {
class AudioSource;
}

namespace velmora {

class Bottle;
class BottleController;

class HummerVFX : public engine::Component {
 public:
  engine::AudioSource* audioSource = nullptr;    // set by the scene assembly
  engine::List<engine::StringField> audioClips;  // entries 0 and 1: the two blows

 protected:
  void OnEnable() override;  // each showing starts the sequence again
  void Start() override;

 private:
  engine::Routine Hammer();
  void FindPartners();

  engine::Ref<BottleController> bottleController;
  engine::Ref<Bottle> bottle;
};

}  // namespace velmora
