#pragma once
// How the shop's buttons look at a glance, beside what they do: a coin price the wallet cannot pay is
// dimmed, and the race in use wears a badge on its card. Both follow the wallet every frame.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Math.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace velmora {

class RaceCardUI;

class PriceLook final : public engine::Component {
 public:
  // Set by the scene assembly.
  engine::Ref<engine::Text> _price;
  engine::Ref<engine::Image> _coin;
  engine::Color priceColor{1, 1, 1, 1};

  // False for a whole-number price above the coins; "SELECT" and the like are always affordable.
  static bool Affordable(const std::string& price, int coins);

 protected:
  void LateUpdate() override;
};

class RaceInUseBadge final : public engine::Component {
 public:
  // Set by the scene assembly.
  engine::Ref<RaceCardUI> _card;
  engine::Ref<engine::GameObject> _badge;

 protected:
  void LateUpdate() override;
};

}  // namespace velmora
