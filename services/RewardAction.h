#pragma once
// What a rewarded advertisement pays: the caller's action, run at most once and only when the reward
// was earned, with the name the ad service writes to the log ("ShowRewardedAds goBackAdd").
#include <string>
#include <type_traits>
#include <utility>

#include "engine/Action.h"

namespace velmora {

struct RewardAction {
  RewardAction() = default;
  template <typename F>
  requires(!std::is_same_v<std::decay_t<F>, RewardAction> && std::is_invocable_v<F&>) RewardAction(F&& action)
      : run(std::forward<F>(action)) {}
  template <typename F>
  RewardAction(std::string actionName, F&& action)
      : name(std::move(actionName)), run(std::forward<F>(action)) {}

  explicit operator bool() const { return static_cast<bool>(run); }

  std::string name;
  engine::OnceCallback<> run;
};

}  // namespace velmora
