#pragma once
// The one-line message panel every refusal goes through. A message stays for one second of game time;
// a new one replaces it and restarts the second.
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/List.h"
#include "engine/StringField.h"

namespace engine {
class Text;
}

namespace velmora {

class Alert : public engine::Component {
 public:
  static constexpr float SHOW_TIME = 1.0f;
  // A rewarded video closed before its end.
  static constexpr const char* REWARD_NEEDS_WHOLE_VIDEO = "The reward needs the whole video";

  static Alert* Instance() { return instance_; }

  // Scene data.
  engine::Ref<engine::GameObject> _panel;
  engine::Ref<engine::Text> _alertText;

  // Never fails its caller: a missing panel or label is logged and nothing is shown.
  void ShowAlert(const std::string& message);
  // The same for a literal, so a file that shows fixed messages needs no <string> of its own.
  void ShowAlert(const char* message);

  // Messages shown since the last call, oldest first (the simulator's dump reads them).
  std::vector<std::string> TakeShownMessages();

 protected:
  void Start() override { instance_ = this; }
  void OnDestroy() override;

 private:
  engine::Routine HideLater();

  static inline Alert* instance_ = nullptr;
  engine::List<engine::StringField> _shown;
};

}  // namespace velmora
