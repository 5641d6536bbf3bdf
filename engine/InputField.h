#pragma once
// A one-line text entry.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/StringField.h"

namespace engine {

class InputField : public Component {
 public:
  StringField text;
  int characterLimit = 0;  // in characters (UTF-8 code points); 0: no limit
  bool interactable = true;
  ControlEvent<std::string> onValueChanged;
  ControlEvent<std::string> onEndEdit;
  ControlEvent<std::string> onSubmit;  // Enter (or the keyboard's done key), after onEndEdit
  bool isFocused = false;              // set by the backend while the field takes the typing

  // Applies characterLimit; notifies onValueChanged when the text changes.
  void SetText(const std::string& value);
  void SetTextWithoutNotify(const std::string& value);
  // The player finished typing: notifies onEndEdit with the text.
  void EndEdit();
  // The player pressed Enter: ends the edit, then notifies onSubmit.
  void Submit();

  // Once a frame, before its steps: the field the typing goes to now, given the one it went to (null
  // for none). A field that can no longer take text loses it; a pointer release moves it to the field
  // under the pointer, or to none. The backend opens or closes its keyboard when the answer differs.
  static InputField* FocusAfterInput(InputField* focused);

  // value cut to at most limit code points (limit <= 0: unchanged).
  static std::string Truncate(const std::string& value, int limit);
};

}  // namespace engine
