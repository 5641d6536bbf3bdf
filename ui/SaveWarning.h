#pragma once
// Tells the player, once, that progress is not being saved (a read-only or unusable save file), instead
// of letting every win vanish in silence. The notice stays until tapped.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/StringField.h"

namespace engine {
class Text;
}

namespace velmora {

class SaveWarning : public engine::Component {
 public:
  static constexpr const char* LEAD = "Progress cannot be saved: ";

  // Scene data.
  engine::Ref<engine::GameObject> _panel;
  engine::Ref<engine::Text> _text;

  // The panel's button: hides the notice for good (until the store reports another problem).
  void Dismiss();

 protected:
  void Update() override;

 private:
  engine::StringField _said;  // the problem last shown, so each one is shown once
};

}  // namespace velmora
