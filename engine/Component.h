#pragma once
// Base of every game component. Lifecycle: Awake when added (or when its object first becomes active),
// OnEnable right after while the object is active, Start once before its first Update (never inside the
// call that created it), Update every frame, OnDisable when it or its object becomes inactive, OnDestroy
// when destroyed (deferred to the end of the frame).
#include <cstddef>
#include <initializer_list>

#include "engine/Handle.h"
#include "engine/Routine.h"
#include "engine/StringFwd.h"

namespace engine {

class GameObject;
class Scene;
class Transform;

// What the draw list and the UI walk need to know of a component without casting it.
enum class DrawRole : unsigned char {
  None,
  Sprite,
  Mask,
  WorldText,
  Image,
  Text,
  Canvas,
  RectTransform,
  Button
};

class Component : public Object {
 public:
  ~Component() override;
  DrawRole drawRole() const { return drawRole_; }

  GameObject* gameObject() const { return owner_; }
  Transform& transform() const;
  Scene* scene() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool value);
  bool isActiveAndEnabled() const;
  bool started() const { return started_; }
  bool isDestroyed() const { return destroyPending_; }  // marked for destruction (it goes at the frame's end)

  // The owner's finders. GameObject and Scene need to be complete only where these are used (include
  // engine/GameObject.h, or engine/Scene.h for the scene-wide two); the lists come back as the
  // std::vector<T*> those return, so this header needs no <vector>.
  template <typename T>
  T* GetComponent() const {
    return Owner<T>()->template GetComponent<T>();
  }
  template <typename T>
  T* GetComponentInParent() const {
    return Owner<T>()->template GetComponentInParent<T>();
  }
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    return Owner<T>()->template GetComponentInChildren<T>(includeInactive);
  }
  template <typename T>
  auto GetComponentsInChildren(bool includeInactive = false) const {
    return Owner<T>()->template GetComponentsInChildren<T>(includeInactive);
  }
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const {
    return SceneOf<T>()->template FindObjectOfType<T>(includeInactive);
  }
  template <typename T>
  auto FindObjectsOfType(bool includeInactive = false) const {
    return SceneOf<T>()->template FindObjectsOfType<T>(includeInactive);
  }

  // Runs the routine's first step now; null id when the object is inactive (logged).
  RoutineId StartRoutine(Routine routine);
  // Also stops at once when any object of tiedTo is destroyed: for a routine that works on objects
  // it does not own (a move across two cells of the board).
  RoutineId StartRoutine(Routine routine, std::initializer_list<const Object*> tiedTo);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();
  bool IsRoutineRunning(RoutineId id) const;

  static void Destroy(GameObject* object);
  static void Destroy(Component* component);

 protected:
  Component() = default;
  explicit Component(DrawRole role) : drawRole_(role) {}

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class GameObject;
  friend class Scene;

  // The owner and its scene as types that depend on the finder's T, so the finders above are checked
  // where they are used, with GameObject and Scene complete there, and not here.
  template <typename T, typename G = GameObject>
  G* Owner() const {
    return owner_;
  }
  template <typename T, typename S = Scene>
  S* SceneOf() const {
    return scene();
  }

  // Every frame. Most components have neither: the defaults tell the scene so, and it stops calling them.
  // They are private so that no override can call them and be taken for a component without one.
  virtual void Update() { noUpdate_ = true; }
  virtual void LateUpdate() { noLateUpdate_ = true; }

  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableDelivered_ = false;  // OnEnable sent and OnDisable not yet
  bool destroyPending_ = false;
  bool tornDown_ = false;
  DrawRole drawRole_ = DrawRole::None;
  bool noUpdate_ = false;      // its class has no Update of its own
  bool noLateUpdate_ = false;  // nor a LateUpdate
  size_t sceneIndex_ = 0;
  size_t updateIndex_ = 0;  // slot in the scene's list of components that may have per-frame work
  int liveRoutines_ = 0;  // lets teardown skip the routine list for the many components without any  // slot
                          // in the scene's creation-order list, so removal needs no search
};

}  // namespace engine
