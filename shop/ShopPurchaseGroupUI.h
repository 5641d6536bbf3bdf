#pragma once
// The previous / next / purchase row shared by the shop tabs. Each wiring call replaces what code
// wired before on that button, so a tab can re-wire the row every time it is shown.
#include "engine/Component.h"
#include "engine/Function.h"
#include "engine/Handle.h"

namespace engine {
class Button;
}

namespace velmora {

class ShopPurchaseButtonUI;

// A wiring operation that holds its component weakly: a press after the component is gone does nothing.
template <auto Method, typename T>
engine::Function<void()> Bound(T* component) {
  engine::Ref<T> ref(component);
  return [ref] {
    if (T* c = ref.Get()) (c->*Method)();
  };
}

class ShopPurchaseGroupUI : public engine::Component {
 public:
  // Scene data.
  engine::Ref<ShopPurchaseButtonUI> _purchaseButton;
  engine::Ref<engine::Button> _prewButton;
  engine::Ref<engine::Button> _nextButton;

  void OnPrew(engine::Function<void()> action);
  void OnNext(engine::Function<void()> action);
  void OnPurchase(engine::Function<void()> action);
  void SetPrice(const std::string& price);
  void SetAdS();
};

}  // namespace velmora
