#pragma once
// The coin count rolls up to a new, larger value instead of jumping, so a reward is seen arriving. The
// wallet's label keeps the exact count at all times; while the roll runs that label is hidden and this
// component's own label, drawn in the same place, shows the number on its way.
#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Text;
}

namespace velmora {

class CoinCounter final : public engine::Component {
 public:
  // Set by the scene assembly.
  engine::Ref<engine::Text> _source;  // the wallet's coin label
  engine::Ref<engine::Text> _shown;   // the rolling label
  float rollTime = 0.8f;              // seconds of game time from the old count to the new one

  bool Rolling() const { return rolling_; }

 protected:
  void LateUpdate() override;

 private:
  void Show(long long value);
  void Stop();

  bool known_ = false;
  bool rolling_ = false;
  long long from_ = 0, to_ = 0, shown_ = 0;
  float t_ = 0;
};

}  // namespace velmora
