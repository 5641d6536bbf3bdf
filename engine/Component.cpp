/*
 * Forwards a component's requests to its owning object and that object's scene, where routines,
 * waking and removal are handled. Apart from the destructor, the calls on a component use owner_
 * without a test, so they need a component already held by an object. Enabling and disabling also
 * keep enableDelivered_ in step, so OnDisable follows only an OnEnable that was sent.
 */
#include "engine/Component.h"

#include <utility>

#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {

Component::~Component() {
  if (owner_) owner_->scene()->Unregister(this);
}

Transform& Component::transform() const {
  return owner_->transform();
}
Scene* Component::scene() const {
  return owner_->scene();
}
const std::string& Component::name() const {
  return owner_->name();
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_->activeInHierarchy();
}

void Component::SetEnabled(bool value) {
  if (enabled_ == value) return;
  enabled_ = value;
  if (!owner_->activeInHierarchy() || destroyPending_) return;
  if (value) {
    owner_->scene()->Wake(this);
  } else if (enableDelivered_) {
    // Cleared before the call, so code that OnDisable runs already finds the component disabled.
    enableDelivered_ = false;
    OnDisable();
  }
}

RoutineId Component::StartRoutine(Routine routine) {
  return owner_->scene()->StartRoutine(this, std::move(routine));
}
RoutineId Component::StartRoutine(Routine routine, std::initializer_list<const Object*> tiedTo) {
  List<handles::Id> ties;
  // Null objects are skipped and add no tie.
  for (const Object* o : tiedTo) {
    if (o) ties.push_back(o->HandleId());
  }
  return owner_->scene()->StartRoutine(this, std::move(routine), std::move(ties));
}
void Component::StopRoutine(RoutineId id) {
  owner_->scene()->StopRoutine(this, id);
}
void Component::StopAllRoutines() {
  owner_->scene()->StopAllRoutines(this);
}
bool Component::IsRoutineRunning(RoutineId id) const {
  return owner_->scene()->IsRoutineRunning(id);
}

void Component::Destroy(GameObject* object) {
  if (object) object->scene()->Destroy(object);
}
void Component::Destroy(Component* component) {
  if (component) component->scene()->Destroy(component);
}

}  // namespace engine
