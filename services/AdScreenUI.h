#pragma once
// Where a test-mode advertisement appears in the window: a full-screen overlay that covers the board
// and the controls while it shows, and a strip along the bottom for the banner. A rewarded video pays
// when Close is pressed after its countdown (closing sooner skips it); an interstitial can be closed
// once its own countdown is over.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Button;
class GameObject;
class Text;
}  // namespace engine

namespace velmora {

class AdScreenUI : public engine::Component {
 public:
  static constexpr float REWARD_SECONDS = 5.0f;
  static constexpr float INTERSTITIAL_CLOSE_SECONDS = 2.0f;

  // Scene data.
  engine::Ref<engine::GameObject> _overlay;
  engine::Ref<engine::Text> _title;
  engine::Ref<engine::Text> _detail;
  engine::Ref<engine::Text> _countdown;
  engine::Ref<engine::Button> _closeButton;
  engine::Ref<engine::GameObject> _banner;
  engine::Ref<engine::Text> _bannerText;

  void Close();  // the Close button's action
  // The show on screen has been watched long enough: a rewarded video pays, an interstitial may go.
  bool CountdownOver() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

 private:
  void Refresh();
  double Elapsed() const;

  uint64_t showId_ = 0;
  bool rewarded_ = false;
  double startedAt_ = 0;
  bool attached_ = false;
};

}  // namespace velmora
