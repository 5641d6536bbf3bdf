#pragma once
// The login form of the first launch: the player picks a login nobody has yet; it is stored on the device
// and entered in the score table. "Later" puts the form away for this run, so a player without network
// still reaches the board; it comes back at the next launch until a login is registered.
#include "core/PrefKeys.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/StringField.h"

namespace engine {
class InputField;
class GameObject;
}  // namespace engine

namespace velmora {

class PlayerAdder : public engine::Component {
 public:
  static constexpr const char* LOGIN_PREFS = prefkeys::LOGIN;
  static constexpr const char* TAKEN_MESSAGE = "This login already exists";

  // Scene data.
  engine::Ref<engine::InputField> inputField;
  engine::Ref<engine::GameObject> _education;  // shown once a login is registered; none yet is fine

  engine::StringField login;

  // The confirm button.
  void SetLogin();
  void SaveLogin(bool taken);
  // The "Later" button.
  void Later();

  // Lower case for the letters that have one (Latin, Greek, Cyrillic); everything else unchanged.
  static std::string LowerCase(const std::string& text);

 protected:
  void Awake() override;
};

}  // namespace velmora
