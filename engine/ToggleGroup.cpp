#include "engine/ToggleGroup.h"

#include "engine/Toggle.h"

namespace engine {

void ToggleGroup::Register(Toggle* toggle) {
  if (!toggle) return;
  toggle->group = this;
  for (const Ref<Toggle>& member : toggles_) {
    if (member.Get() == toggle) return;
  }
  toggles_.emplace_back(toggle);
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle) {
  // A copy: a listener of a member turned off may change the group.
  const std::vector<Ref<Toggle>> members = toggles_;
  for (const Ref<Toggle>& member : members) {
    Toggle* other = member.Get();
    if (other && other != toggle && other->isOn) other->SetIsOn(false);
  }
}

}  // namespace engine
