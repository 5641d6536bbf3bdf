#pragma once
// The coin count of the heads-up display; follows the wallet through its coins event.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Text;
}

namespace velmora {

class GameDataManager;

class MoneyTextUI : public engine::Component {
 public:
  // Scene data.
  engine::Ref<engine::Text> _text;

  void Refresh();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Ref<GameDataManager> _wallet;
};

}  // namespace velmora
