/*
 * Puts one message at a time on the panel and leaves a routine to hide it after SHOW_TIME. Each
 * message shown also joins a list, which TakeShownMessages hands over and empties.
 */
#include "ui/Alert.h"

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Text.h"

namespace velmora {

// Another Alert may have started since and taken the slot, so only the current holder clears it.
void Alert::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

void Alert::ShowAlert(const std::string& message) {
  engine::GameObject* panel = _panel.Get();
  engine::Text* label = _alertText.Get();
  // Tested before anything changes, so a message that could not be shown is not recorded either.
  if (!panel || !label) {
    engine::Debug::LogError(
        std::string("Alert: cannot show \"") + message +
        "\": " + (!panel ? "the message panel (_panel)" : "the message label (_alertText)") + " is not set");
    return;
  }
  StopAllRoutines();  // the earlier message's timer must not close this one
  panel->SetActive(true);
  label->text = message;
  _shown.push_back(message);
  if (!StartRoutine(HideLater())) {
    engine::Debug::LogError("Alert: the message timer cannot run while the Alert object is inactive");
  }
}

void Alert::ShowAlert(const char* message) {
  // A std::string must not be built from null, so null becomes an empty message.
  ShowAlert(std::string(message ? message : ""));
}

std::vector<std::string> Alert::TakeShownMessages() {
  std::vector<std::string> shown;
  shown.reserve(_shown.size());
  for (const engine::StringField& message : _shown) shown.push_back(message.str());
  _shown.clear();
  return shown;
}

engine::Routine Alert::HideLater() {
  co_await engine::WaitSeconds(SHOW_TIME);
  if (engine::GameObject* panel = _panel.Get()) panel->SetActive(false);
}

}  // namespace velmora
