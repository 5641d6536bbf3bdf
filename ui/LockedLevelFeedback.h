#pragma once
// A press on a level the player cannot start yet shakes its entry and says what opens it, instead of
// doing nothing at all. Lives on the level list and listens only while the list is shown.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Routine.h"

namespace engine {
class Button;
class GameObject;
}  // namespace engine

namespace velmora {

class LockedLevelFeedback final : public engine::Component {
 public:
  float shakeTime = 0.35f;  // seconds
  float shakeWidth = 14;    // canvas units

  void Refused(engine::Button& button);
  static std::string MessageFor(int nextOpenLevel);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Routine Shake(engine::Ref<engine::GameObject> entry);
  engine::Ref<engine::GameObject> shaking_;
  float restX_ = 0;
};

}  // namespace velmora
