/*
 * Runs the life of a tree of game objects: creation, waking, starting, per-frame calls, coroutines
 * and destruction. Components built between BeginConstruction and EndConstruction wake when the
 * outermost pair closes. Waking queues them for RunStarts, which adds them to updatable_, the list
 * RunUpdates walks. Destroy only marks and queues; RunDestruction, the last phase of Frame,
 * delivers the callbacks and releases the objects. Callbacks can re-enter the scene, so queues are
 * swapped out before they are worked through, slots are nulled rather than erased, and a running
 * coroutine is flagged and ended after its step.
 */
#include "engine/Scene.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "engine/FoundVector.h"
#include "engine/Jobs.h"
#include "engine/Log.h"
#include "engine/TemplatePool.h"
#include "engine/Time.h"

namespace engine {

namespace {
// Waits in whole steps of 1/60 s must end on the frame they name, not one later because of rounding.
constexpr double kTimeTolerance = 1e-5;
}  // namespace

Scene::Scene() : Scene(std::string("Scene")) {}
Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
  // With tearingDown_ set, TearDown frees each subtree instead of keeping it for a later build.
  tearingDown_ = true;
  // Orderly shutdown: every live component gets OnDisable and OnDestroy.
  while (!roots_.empty()) {
    // The last root is read anew each round, because an OnDestroy may have created another one.
    GameObject* root = roots_.back().get();
    TearDown(root);
  }
  for (auto& r : routines_) {
    // The owners are freed by now and Finish would write to the owner's count, so a frame still
    // left is destroyed directly.
    if (r->handle) r->handle.destroy();
  }
  routines_.clear();
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
  if (pools_) {
    if (pools_->replaying) {
      // A null from Reclaim means the kept subtree has no match for this name and parent; a fresh
      // object is then made below.
      if (GameObject* kept = Reclaim(name.data(), name.size(), parent)) return kept;
    }
  }
  Owned<GameObject> object(new GameObject(this, std::move(name)));
  GameObject* raw = object.get();
  raw->parent_ = parent;
  if (parent) {
    if (parent->children_.empty()) parent->children_.reserve(4);
    parent->children_.push_back(std::move(object));
  } else {
    roots_.push_back(std::move(object));
  }
  if (pools_ && pools_->recording) Record(raw, parent);
  return raw;
}

GameObject* Scene::Instantiate(const Template& factory, GameObject* parent) {
  if (!factory) {
    Debug::LogError("Instantiate: the template is empty");
    return nullptr;
  }
  // A plain template built inside a pooled one is no part of it.
  detail::PoolInstance* recording = pools_ ? std::exchange(pools_->recording, nullptr) : nullptr;
  // With either pointer left set, CreateObject would reclaim kept objects for this subtree or
  // record it into the outer instance.
  detail::PoolInstance* replaying = pools_ ? std::exchange(pools_->replaying, nullptr) : nullptr;
  BeginConstruction();
  GameObject* root = factory(parent);
  if (pools_) {
    pools_->recording = recording;
    pools_->replaying = replaying;
  }
  EndConstruction();
  return root;
}

void Scene::EndConstruction() {
  // Only the outermost call goes on: depth 2 drops to 1 and returns, depth 1 drops to 0 and wakes.
  // A call without a matching begin changes nothing.
  if (constructionDepth_ == 0 || --constructionDepth_ > 0) return;
  // Wake in creation order; waking may build more (which then wakes at once).
  List<Ref<Component>> pending;
  pending.swap(pendingWake_);
  for (const Ref<Component>& ref : pending) {
    // The builder may have destroyed a component after it was queued; its Ref then reads null.
    if (Component* c = ref.Get()) {
      Wake(c);  // which leaves out the destroyed and the inactive
    }
  }
  // Hand the storage back for the next build, which is usually the next prisoner of the same layout.
  pending.clear();
  if (pendingWake_.empty()) pendingWake_.swap(pending);
}

void Scene::Register(Component* c) {
  c->sceneIndex_ = components_.size();
  components_.push_back(c);
}

void Scene::Unregister(Component* c) {
  // The slot is nulled, not erased, so the sceneIndex_ of later components stays right.
  // RunDestruction closes the gaps once there are enough of them.
  if (c->sceneIndex_ < components_.size() && components_[c->sceneIndex_] == c) {
    components_[c->sceneIndex_] = nullptr;
    ++nullComponents_;
  }
  // A component dropped from updatable_ keeps its old updateIndex_, and that slot may hold another
  // component by now; hence the comparison.
  if (c->updateIndex_ < updatable_.size() && updatable_[c->updateIndex_] == c) {
    updatable_[c->updateIndex_] = nullptr;
    updatableShrinks_ = true;
  }
  if (!c->started_) {
    auto ps = std::find(pendingStart_.begin(), pendingStart_.end(), c);
    if (ps != pendingStart_.end()) *ps = nullptr;
  }
  StopAllRoutines(c);
}

void Scene::Wake(Component* c) {
  if (c->destroyPending_ || !c->owner_->activeInHierarchy()) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
    // Awake may have destroyed the component or deactivated its object; no OnEnable follows then.
    if (c->destroyPending_ || !c->owner_->activeInHierarchy()) return;
  }
  if (c->enabled_ && !c->enableDelivered_) {
    // Set before the callback, so a Wake from inside OnEnable does not deliver it a second time.
    c->enableDelivered_ = true;
    if (!c->started_) pendingStart_.push_back(c);
    c->OnEnable();
  }
}

bool Scene::Findable(const Component* c, bool includeInactive) {
  if (!c || c->destroyPending_ || c->owner_->destroyPending_) return false;
  // enabled_ plays no part: a disabled component on an active object is still found.
  return includeInactive || c->owner_->activeInHierarchy();
}

GameObject* Scene::Find(const std::string& name) const {
  GameObject* found = nullptr;
  std::function<bool(GameObject*)> visit = [&](GameObject* o) {
    // Ends the walk for the whole subtree. Since the walk starts at the roots, testing activeSelf_
    // on the way down is enough to know that every ancestor is active.
    if (o->destroyPending_ || !o->activeSelf_) return false;
    if (o->name() == name) {
      found = o;
      return true;
    }
    for (const auto& c : o->children_) {
      if (visit(c.get())) return true;
    }
    return false;
  };
  for (const auto& r : roots_) {
    if (visit(r.get())) break;
  }
  return found;
}

List<GameObject*> Scene::FindAllIncludingInactive(const std::string& name) const {
  List<GameObject*> out;
  std::function<void(GameObject*)> visit = [&](GameObject* o) {
    // Objects added under a doomed one after it was marked are left out too, as the walk goes no
    // deeper.
    if (o->destroyPending_) return;
    if (o->name() == name) out.push_back(o);
    for (const auto& c : o->children_) visit(c.get());
  };
  for (const auto& r : roots_) visit(r.get());
  return out;
}

GameObject* Scene::FindIncludingInactive(const std::string& name) const {
  auto all = FindAllIncludingInactive(name);
  return all.empty() ? nullptr : all.front();
}

// ---- destruction ----

void Scene::Doom(Component* c) {
  c->destroyPending_ = true;
  handles::Doom(c->HandleId());
  StopAllRoutines(c);  // a step that is running still runs to its end
}

void Scene::MarkPending(GameObject* object) {
  object->destroyPending_ = true;
  handles::Doom(object->HandleId());
  for (auto& c : object->components_) Doom(c.get());
  for (auto& child : object->children_) MarkPending(child.get());
}

// A doomed object is gone for the game from the call on: nothing of it may act later in the frame.
void Scene::Destroy(GameObject* object) {
  // A second Destroy, or one on a child of a doomed parent, adds nothing to the queue.
  if (!object || object->destroyPending_) return;
  destroyObjects_.push_back(object->HandleId());
  MarkPending(object);
  // Must follow MarkPending: a tie counts as gone only once its handle no longer resolves.
  StopTiedRoutines();
}

void Scene::Destroy(Component* component) {
  if (!component || component->destroyPending_) return;
  destroyComponents_.push_back(component->HandleId());
  Doom(component);
  StopTiedRoutines();
}

void Scene::StopTiedRoutines() {
  if (tiedRoutines_ == 0) return;
  for (auto& r : routines_) {
    if (!r->handle || r->stopped || r->ties.empty()) continue;
    for (const handles::Id& tie : r->ties) {
      if (handles::Resolve(tie)) continue;
      r->stopped = true;
      // A routine in the middle of a step is only flagged; Resume finishes it when the step
      // returns.
      if (!r->running) Finish(*r);
      break;
    }
  }
}

Owned<GameObject> Scene::Detach(GameObject* object) {
  auto& list = object->parent_ ? object->parent_->children_ : roots_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == object) {
      // Ownership leaves the list before the erase, which would otherwise free the object.
      Owned<GameObject> owned = std::move(*it);
      list.erase(it);
      return owned;
    }
  }
  return nullptr;
}

void Scene::DeliverDisable(GameObject* object) {
  // An inactive object has no active descendants, so its whole subtree is passed over.
  if (!object->activeInHierarchy()) return;
  for (auto& c : object->components_) {
    StopAllRoutines(c.get());
    if (c->enableDelivered_) {
      c->enableDelivered_ = false;
      c->OnDisable();
    }
  }
  // Walked by index, since an OnDisable may add a child and so move the list's storage.
  for (size_t i = 0; i < object->children_.size(); ++i) DeliverDisable(object->children_[i].get());
}

void Scene::DeliverDestroy(GameObject* object) {
  for (auto& c : object->components_) {
    StopAllRoutines(c.get());
    // A component that never awoke gets no OnDestroy, and tornDown_ keeps it to one call.
    if (c->awoken_ && !c->tornDown_) {
      c->tornDown_ = true;
      c->OnDestroy();
    }
  }
  for (size_t i = 0; i < object->children_.size(); ++i) DeliverDestroy(object->children_[i].get());
}

void Scene::TearDown(GameObject* object) {
  // Marks again for what Destroy has not reached: children created since that call, and roots torn
  // down by the destructor. The whole subtree gets OnDisable before any of it gets OnDestroy.
  MarkPending(object);
  DeliverDisable(object);
  DeliverDestroy(object);
  Owned<GameObject> owned = Detach(object);
  if (pools_ && !tearingDown_) {
    Salvage(std::move(owned));  // pooled subtrees in it are kept for the next build
  } else {
    owned.reset();
  }
}

void Scene::TearDown(Component* c) {
  StopAllRoutines(c);
  if (c->enableDelivered_) {
    c->enableDelivered_ = false;
    c->OnDisable();
  }
  if (c->awoken_ && !c->tornDown_) {
    c->tornDown_ = true;
    c->OnDestroy();
  }
  if (c->owner_->instance_) c->owner_->instance_->broken = true;
  auto& list = c->owner_->components_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == c) {
      // Out of the list before it is freed, so its destructor runs with the owner's list already
      // consistent.
      Owned<Component> owned = std::move(*it);
      list.erase(it);
      owned.reset();
      return;
    }
  }
}

void Scene::RunDestruction() {
  // OnDestroy may destroy more; keep going until the queues are empty.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    List<handles::Id> comps;
    comps.swap(destroyComponents_);
    for (const handles::Id& id : comps) {
      // The queues hold ids, not pointers: an entry that went with an object torn down earlier no
      // longer resolves and is skipped.
      if (auto* c = static_cast<Component*>(handles::ResolveDoomed(id))) TearDown(c);
    }
    List<handles::Id> objects;
    objects.swap(destroyObjects_);
    for (const handles::Id& id : objects) {
      if (auto* o = static_cast<GameObject*>(handles::ResolveDoomed(id))) TearDown(o);
    }
  }
  // Compacts only when it pays: 65 nulls among 129 slots qualify (130 > 129), among 130 they do
  // not. Removal keeps the order, so sorting by sceneIndex_ still gives creation order.
  if (nullComponents_ > 64 && nullComponents_ * 2 > components_.size()) {
    components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
    for (size_t i = 0; i < components_.size(); ++i) components_[i]->sceneIndex_ = i;
    nullComponents_ = 0;
  }
}

// ---- routines ----

RoutineId Scene::StartRoutine(Component* owner, Routine routine, List<handles::Id> tiedTo) {
  // The frame belongs to this function from here on, so each refusal below has to destroy it.
  Routine::Handle h = routine.Release();
  if (!h) return {};
  if (!owner || owner->destroyPending_ || !owner->owner_->activeInHierarchy()) {
    Debug::LogError("Routine couldn't be started because the object '" +
                    (owner ? owner->name() : std::string("?")) +
                    (owner && owner->destroyPending_ ? "' is being destroyed" : "' is inactive"));
    h.destroy();
    return {};
  }
  for (const handles::Id& tie : tiedTo) {
    if (handles::Resolve(tie)) continue;
    Debug::LogError("Routine of '" + owner->name() + "' couldn't be started: an object it works on is gone");
    h.destroy();
    return {};
  }
  Owned<RoutineEntry> entry(new RoutineEntry());
  entry->id = nextRoutineId_++;
  entry->owner = owner;
  entry->handle = h;
  entry->ties = std::move(tiedTo);
  if (!entry->ties.empty()) ++tiedRoutines_;
  // The entry lives on the heap, so this reference holds even if the first step starts more
  // routines and the list grows.
  RoutineEntry& e = *entry;
  ++owner->liveRoutines_;
  routines_.push_back(std::move(entry));
  RoutineId id{e.id};
  Resume(e);  // the first step runs now
  return id;
}

void Scene::Resume(RoutineEntry& e) {
  e.running = true;
  // Clears the previous wait; a step that sets none is due again in the next frame.
  e.handle.promise().wait = WaitKind::None;
  e.handle.resume();
  e.running = false;
  // A routine stopped during its own step ends here, because a coroutine's frame must not be
  // destroyed while it runs.
  if (e.stopped || e.handle.done()) Finish(e);
}

void Scene::Finish(RoutineEntry& e) {
  e.stopped = true;
  // The handle doubles as the guard: a second call finds it empty, so both counts drop once per
  // routine.
  if (e.handle) {
    // Cleared before the frame goes: its locals' destructors may call back into the scene.
    Routine::Handle h = std::exchange(e.handle, {});
    if (e.owner) --e.owner->liveRoutines_;
    if (!e.ties.empty()) --tiedRoutines_;
    h.destroy();
  }
}

void Scene::StopRoutine(Component* owner, RoutineId id) {
  for (auto& r : routines_) {
    if (r->id == id.value && r->owner == owner && r->handle) {
      r->stopped = true;
      if (!r->running) Finish(*r);
      return;
    }
  }
}

void Scene::StopAllRoutines(Component* owner) {
  if (!owner || owner->liveRoutines_ <= 0) return;
  for (auto& r : routines_) {
    if (r->owner == owner && r->handle) {
      r->stopped = true;
      if (!r->running) Finish(*r);
    }
  }
}

bool Scene::IsRoutineRunning(RoutineId id) const {
  for (const auto& r : routines_) {
    // A finished entry stays listed until RunRoutines sweeps it, so a known id can still mean a
    // routine that has ended.
    if (r->id == id.value) return r->handle && !r->stopped;
  }
  return false;
}

size_t Scene::RunningRoutineCount() const {
  size_t n = 0;
  for (const auto& r : routines_) n += (r->handle && !r->stopped) ? 1 : 0;
  return n;
}

bool Scene::WaitIsOver(const Routine::promise_type& p) const {
  if (Time::frameCount() <= p.yieldFrame) return false;  // never in the frame it went to sleep
  switch (p.wait) {
    case WaitKind::None:
    case WaitKind::NextFrame:
      return true;
    case WaitKind::GameSeconds:
      // With a target of 2.1, a clock at 2.0999999 passes; a bare comparison would cost one more
      // frame.
      return Time::timeAsDouble() + kTimeTolerance >= p.target;
    case WaitKind::RealSeconds:
      return Time::realtimeAsDouble() + kTimeTolerance >= p.target;
    case WaitKind::Until:
      // An empty condition counts as met, so such a wait cannot hang.
      return !p.condition || p.condition();
  }
  return true;
}

void Scene::RunRoutines() {
  size_t count = routines_.size();  // those started during this phase wait for the next frame
  for (size_t i = 0; i < count; ++i) {
    // Looked up by index each time, as a resumed step may grow the list. Entries are erased only
    // after the loop, which keeps the indices valid.
    RoutineEntry& e = *routines_[i];
    if (!e.handle || e.stopped || e.running) continue;
    if (!WaitIsOver(e.handle.promise())) continue;
    Resume(e);
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const Owned<RoutineEntry>& r) { return !r->handle; }),
                  routines_.end());
}

// ---- frame ----

void Scene::RunStarts() {
  List<Component*> pending;
  // Components woken by a Start land in the emptied queue and start in the next frame.
  pending.swap(pendingStart_);
  bool joined = false;
  for (size_t i = 0; i < pending.size(); ++i) {
    Component* c = pending[i];
    // One disabled and enabled again before its start is queued twice; started_ lets only the
    // first entry through.
    if (!c || c->started_ || c->destroyPending_) continue;
    if (!c->isActiveAndEnabled()) {
      continue;  // queued again when it is next enabled
    }
    c->started_ = true;
    // Only started components get per-frame calls; they join that list in creation order.
    c->updateIndex_ = updatable_.size();
    updatable_.push_back(c);
    joined = true;
    c->Start();
  }
  // Keep the storage: the next layout queues as many again.
  pending.clear();
  if (pendingStart_.empty()) pendingStart_.swap(pending);
  if (joined) {
    // Nulls go first because the comparison below reads through both pointers.
    updatable_.erase(std::remove(updatable_.begin(), updatable_.end(), nullptr), updatable_.end());
    // A late starter moves to its place: with 3 and 9 already running, a component with
    // sceneIndex_ 5 lands between them.
    std::sort(updatable_.begin(), updatable_.end(),
              [](const Component* a, const Component* b) { return a->sceneIndex_ < b->sceneIndex_; });
    for (size_t i = 0; i < updatable_.size(); ++i) updatable_[i]->updateIndex_ = i;
  }
}

void Scene::RunUpdates(bool late) {
  // The same walk as over every component in creation order, leaving out those not started yet and those
  // known to have no per-frame work.
  size_t count = updatable_.size();
  for (size_t i = 0; i < count; ++i) {
    Component* c = updatable_[i];
    // Tested at each turn, since an earlier component's call may have disabled or destroyed this
    // one.
    if (!c || !c->started_ || c->destroyPending_ || !c->enabled_ || !c->enableDelivered_) continue;
    if (late) {
      if (c->noLateUpdate_) continue;
      c->LateUpdate();
      if (c->noLateUpdate_ && c->noUpdate_) updatableShrinks_ = true;
    } else {
      if (c->noUpdate_) continue;
      c->Update();
      // Read after the call, which may have set the flag. The component is only noted here, as
      // removing it now would shift the rest of the walk.
      if (c->noUpdate_ && c->noLateUpdate_) updatableShrinks_ = true;
    }
  }
  // Done after the late walk, so both walks of a frame use the same positions. Kept entries move
  // down in place and their updateIndex_ follows.
  if (late && updatableShrinks_) {
    size_t kept = 0;
    for (Component* c : updatable_) {
      if (!c || (c->noUpdate_ && c->noLateUpdate_)) continue;
      c->updateIndex_ = kept;
      updatable_[kept++] = c;
    }
    updatable_.resize(kept);
    updatableShrinks_ = false;
  }
}

void Scene::Frame(double unscaledDelta) {
  Time::Advance(unscaledDelta);
  RunStarts();
  RunUpdates(false);
  RunRoutines();
  RunUpdates(true);
  // Comes before destruction, so anything a slice destroys is released in this same frame.
  Jobs::RunSlices();  // the default job runner's slices for this frame
  RunDestruction();
}

}  // namespace engine
