#pragma once
// A scene: the tree of objects, the components in creation order, the running routines and the
// destruction queue.
//
// One frame, in this fixed order:
//   1. time advances by the step (scaled by Time::timeScale);
//   2. Start for every component that is awake, enabled, active and not started yet (creation order);
//   3. Update for every started, enabled, active component (creation order);
//   4. routines whose wait is over resume, in start order (ones started during this phase wait a frame);
//   5. LateUpdate, like Update;
//   6. destruction: objects and components destroyed during the frame get OnDisable and OnDestroy and are
//      freed. From the moment Destroy is called they are invisible to finds, their handles read as gone,
//      their routines are stopped (a step that is running runs to its end) and they get no more Start,
//      Update or LateUpdate; routines tied to them stop too.
// Input for the frame is set by the backend before the frame; drawing reads the scene after it.
#include <type_traits>

#include "engine/Found.h"
#include "engine/Function.h"
#include "engine/GameObject.h"
#include "engine/InPlaceString.h"
#include "engine/List.h"
#include "engine/Owned.h"
#include "engine/Routine.h"

namespace engine {

// A factory that builds a fresh subtree under parent and returns its root.
using Template = Function<GameObject*(GameObject* parent)>;

// A template whose subtrees are kept when destroyed and built again in place by the next Instantiate of
// it (copies share the keeping). The built subtree is the same as a fresh one: every object and component
// made anew in the same memory, with new handles, so nothing held to the old one reaches it.
struct PooledTemplate {
  Template make;
  uint64_t pool = 0;

  PooledTemplate() = default;
  template <typename F>
  requires(!std::is_same_v<std::decay_t<F>, PooledTemplate> && std::is_constructible_v<Template, F>)
      PooledTemplate(F&& factory)
      : make(static_cast<F&&>(factory)), pool(NextPool()) {}
  explicit operator bool() const { return static_cast<bool>(make); }

 private:
  static uint64_t NextPool();
};

namespace detail {
struct ScenePools;
}

class Scene {
 public:
  Scene();  // named "Scene"
  explicit Scene(std::string name);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_.get(); }
  int buildIndex() const { return buildIndex_; }
  void SetBuildIndex(int index) { buildIndex_ = index; }

  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  // Builds a template's subtree; every component in it is awoken only once the whole subtree exists.
  GameObject* Instantiate(const Template& factory, GameObject* parent = nullptr);
  // The same for a pooled template: a kept subtree of it is built again in place when there is one.
  GameObject* Instantiate(const PooledTemplate& factory, GameObject* parent = nullptr);
  // Kept subtrees of the template waiting to be built again.
  size_t PooledSpares(const PooledTemplate& factory) const;
  // Runs fn with Awake/OnEnable held back until it returns, as a scene load does: whatever fn builds and
  // sets up is complete before any of it wakes.
  template <typename F>
  void Build(F&& fn) {
    BeginConstruction();
    fn();
    EndConstruction();
  }
  void BeginConstruction() { ++constructionDepth_; }
  void EndConstruction();
  bool constructing() const { return constructionDepth_ > 0; }

  void Destroy(GameObject* object);
  void Destroy(Component* component);

  // Active objects by name anywhere in the scene (first in tree order).
  GameObject* Find(const std::string& name) const;
  GameObject* FindIncludingInactive(const std::string& name) const;
  List<GameObject*> FindAllIncludingInactive(const std::string& name) const;
  const ObjectList& roots() const { return roots_; }
  // Every component in creation order; null where one was destroyed.
  const List<Component*>& components() const { return components_; }

  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Component* c : components_) {
      if (!Findable(c, includeInactive)) continue;
      if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
  }
  template <typename T>
  FoundList<T> FindObjectsOfType(bool includeInactive = false) const {
    FoundList<T> out;
    for (Component* c : components_) {
      if (!Findable(c, includeInactive)) continue;
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
  }

  // One frame of unscaledDelta seconds (see the phase order above).
  void Frame(double unscaledDelta);

  // Routines (used through Component).
  RoutineId StartRoutine(Component* owner, Routine routine, List<handles::Id> tiedTo = {});
  void StopRoutine(Component* owner, RoutineId id);
  void StopAllRoutines(Component* owner);
  bool IsRoutineRunning(RoutineId id) const;
  size_t RunningRoutineCount() const;

 private:
  friend class GameObject;
  friend class Component;

  struct RoutineEntry {
    uint64_t id = 0;
    Component* owner = nullptr;
    Routine::Handle handle{};
    bool running = false;
    bool stopped = false;
    List<handles::Id> ties;  // objects besides the owner whose destruction stops the routine
  };

  static bool Findable(const Component* c, bool includeInactive);
  void Register(Component* c);
  void Unregister(Component* c);
  void Wake(Component* c);  // Awake (once) and OnEnable, when its object is active
  void Resume(RoutineEntry& entry);
  void Finish(RoutineEntry& entry);
  bool WaitIsOver(const Routine::promise_type& p) const;
  void RunStarts();
  void RunUpdates(bool late);
  void RunRoutines();
  void RunDestruction();
  void TearDown(GameObject* object);
  void TearDown(Component* component);
  void DeliverDisable(GameObject* object);
  void DeliverDestroy(GameObject* object);
  Owned<GameObject> Detach(GameObject* object);
  void MarkPending(GameObject* object);
  void Doom(Component* c);
  void StopTiedRoutines();
  // Kept subtrees (TemplatePool.cpp).
  void Salvage(Owned<GameObject> object);
  bool Park(Owned<GameObject>& root);
  // The kept object a build in progress makes next, when it has this name and parent; else null.
  GameObject* Reclaim(const char* name, size_t length, GameObject* parent);
  void Record(GameObject* object, GameObject* parent);

  InPlaceString name_;
  int buildIndex_ = -1;
  ObjectList roots_;
  List<Component*> components_;  // creation order; null where destroyed
  size_t nullComponents_ = 0;
  // The started ones of components_ that may have an Update or LateUpdate, in the same order; null where
  // destroyed.
  List<Component*> updatable_;
  bool updatableShrinks_ = false;  // holds nulls or components found to have neither
  List<Component*> pendingStart_;
  List<Ref<Component>> pendingWake_;
  int constructionDepth_ = 0;
  List<Owned<RoutineEntry>> routines_;
  uint64_t nextRoutineId_ = 1;
  // Handles of doomed objects, which their Refs no longer resolve.
  List<handles::Id> destroyObjects_;
  List<handles::Id> destroyComponents_;
  size_t tiedRoutines_ = 0;
  bool tearingDown_ = false;
  Owned<detail::ScenePools> pools_;
};

}  // namespace engine
