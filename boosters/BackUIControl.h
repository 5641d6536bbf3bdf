#pragma once
// Keeps the number on the undo button up to date.
#include "engine/Component.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace velmora {

class PlayerStat;

class BackUIControl : public engine::Component {
 public:
  engine::Text* _text = nullptr;           // set by the scene assembly
  engine::GameObject* _adsIcon = nullptr;  // set by the scene assembly

  void SetBackAmountUI(int amount);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Ref<PlayerStat> _playerStat;
};

}  // namespace velmora
