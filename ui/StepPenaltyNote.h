#pragma once
// A short note by the step counter when steps are added without a move (the extra cell costs steps):
// "+N steps", shown for a moment, so the jump of the counter has a reason on screen.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/StringFwd.h"

namespace engine {
class Text;
}

namespace velmora {

class StepPenaltyNote final : public engine::Component {
 public:
  static constexpr float SHOW_TIME = 2.0f;  // game seconds

  // Set by the scene assembly: the note's object (hidden between notes) and its label.
  engine::Ref<engine::GameObject> _note;
  engine::Ref<engine::Text> _text;

  void Show(int steps);
  static std::string Words(int steps);

 private:
  engine::Routine HideLater();
};

}  // namespace velmora
