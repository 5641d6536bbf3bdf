#pragma once
// What a rewarded advertisement pays: the caller's action, run at most once and only when the reward
// was earned, with the name the ad service writes to the log ("ShowRewardedAds goBackAdd").
#include <type_traits>

#include "engine/Action.h"
#include "engine/StringField.h"

namespace velmora {

struct RewardAction {
  RewardAction() = default;
  template <typename F>
  requires(!std::is_same_v<std::decay_t<F>, RewardAction> && std::is_invocable_v<F&>) RewardAction(F&& action)
      : run(static_cast<F&&>(action)) {}
  // actionName: a std::string or a literal.
  template <typename N, typename F>
  RewardAction(N&& actionName, F&& action)
      : name(static_cast<N&&>(actionName)), run(static_cast<F&&>(action)) {}

  explicit operator bool() const { return static_cast<bool>(run); }

  engine::StringField name;
  engine::OnceCallback<> run;
};

}  // namespace velmora
