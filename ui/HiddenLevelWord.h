#pragma once
// The first time a player reaches a level with covered prisoners, one word on what the "?" means. It
// goes at the first tap or after a while, and is never said again (the store remembers it).
#include "engine/Component.h"
#include "engine/Handle.h"

namespace velmora {

class HiddenLevelWord final : public engine::Component {
 public:
  static constexpr const char* SHOWN_KEY = "HiddenWordShown";
  static constexpr float SHOW_TIME = 6.0f;  // game seconds
  static constexpr const char* WORDS = "? prisoners are covered: each shows itself when it reaches the top";

  // Set by the scene assembly: the card (hidden until its moment).
  engine::Ref<engine::GameObject> _card;

 protected:
  void Update() override;

 private:
  engine::Routine HideLater();
  void Hide();
  bool showing_ = false;
};

}  // namespace velmora
