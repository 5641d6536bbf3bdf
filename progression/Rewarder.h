#pragma once
// The coin reward of the level being completed.
#include "engine/Component.h"

namespace velmora {

class Rewarder : public engine::Component {
 public:
  static constexpr int DEFAULT_REWARD = 10;

  static Rewarder* Instance() { return instance_; }

  // A replay earns DEFAULT_REWARD; a first completion 10, 20, 30, 40 by the level's place between
  // prize levels, 50 on a prize level. 0 (logged) without a PlayerStat.
  int ColculateReward() const;

 protected:
  void Start() override { instance_ = this; }
  void OnDestroy() override;

 private:
  static inline Rewarder* instance_ = nullptr;
};

}  // namespace velmora
