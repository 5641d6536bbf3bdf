#pragma once
// The race card of the shop and the free-race offer: name, description, a preview of the look on
// show and the male / female toggles.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Handle.h"
#include "engine/Shared.h"
#include "progression/PrisonerGender.h"

namespace engine {
class Image;
class Text;
class Toggle;
}  // namespace engine

namespace velmora {

using GenderChangeEvent = engine::Event<PrisonerGender>;

class PrisonerInfoUI : public engine::Component {
 public:
  // Scene data.
  engine::Ref<engine::Image> _prisonerImage;
  engine::Ref<engine::Text> _prisonerRaceName;
  engine::Ref<engine::Text> _prisonerRaceDescription;
  engine::Ref<engine::Toggle> _maleGenderToggle;
  engine::Ref<engine::Toggle> _femaleGenderToggle;

  void SetPrisonerRaceName(const std::string& name);
  void SetPrisonerRaceDescription(const std::string& description);
  void SetPrisonerPreviewImage(const std::string& sprite);
  // The toggles, when turned on, raise `action` with their gender; earlier code wiring is dropped.
  void OnGenderSwitch(const engine::Shared<GenderChangeEvent>& action);
};

}  // namespace velmora
