#pragma once
// What the login field shows: the name as it will be stored (lower case) with a blinking caret while the
// field takes the typing, or the grey prompt while it is empty and not in use.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/StringField.h"

namespace engine {
class InputField;
class Text;
}  // namespace engine

namespace velmora {

class LoginFieldView final : public engine::Component {
 public:
  // Set by the scene assembly.
  engine::Ref<engine::InputField> _field;
  engine::Ref<engine::Text> _shown;
  engine::StringField prompt;
  engine::Color promptColor;
  engine::Color textColor;

  // The text shown for this field state; the caret only while focused and in its lit half-second.
  static std::string Shown(const std::string& typed, bool focused, bool caretLit, const std::string& prompt);

 protected:
  void Update() override;
};

// On the menu: while no login is stored, a "Log in" button beside the score table's brings the login
// form back (the player put it off with "Later"); with a login, the score table's button has the row.
class LoginOffer final : public engine::Component {
 public:
  // Set by the scene assembly.
  engine::Ref<engine::GameObject> _form;
  engine::Ref<engine::GameObject> _loginButton;
  engine::Ref<engine::GameObject> _scoresButton;
  engine::Ref<engine::GameObject> _menu;  // closed for the form, which is asked over the board

  void OpenForm();

 protected:
  void OnEnable() override;
};

}  // namespace velmora
