#pragma once
// The developer console's game side: shows the console in development builds, gives it the "level" and
// "hide" commands, and starts a development build with coins to spend.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace velmora {

class DebugManager : public engine::Component {
 public:
  static DebugManager* Instance() { return instance_; }

  // Scene data: the console's scene object (the window draws the console while it is active).
  engine::Ref<engine::GameObject> _debugLogManager;

  static constexpr int COIN_GRANT_BELOW = 100;
  static constexpr int COIN_GRANT = 10000;

  static void SetLevel(int level);
  static void Hide();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  static inline DebugManager* instance_ = nullptr;
};

// Opens the player's mail program with a message to the feedback address.
class Feedback : public engine::Component {
 public:
  void SendFeedback();
  static std::string FeedbackURL();  // "" when no address is set
};

}  // namespace velmora
