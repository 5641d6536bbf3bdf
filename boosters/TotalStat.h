#pragma once
// The menu's totals: passed levels and the steps taken over them.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Text;
}

namespace velmora {

class TotalStat : public engine::Component {
 public:
  engine::Ref<engine::Text> _lvl;      // scene data
  engine::Ref<engine::Text> _stepSum;  // scene data

 protected:
  void Awake() override { Show(); }
  // The menu is opened many times a run; its totals are those of the moment it opens.
  void OnEnable() override { Show(); }

 private:
  void Show();
};

}  // namespace velmora
