#pragma once
// Position, rotation and scale of a scene object, local to its parent. The world pose is computed on
// first use and kept until this transform or one of its ancestors changes (a dirty flag that a change
// pushes down the subtree; a clean transform always has clean ancestors, so the push stops at the first
// transform that is already dirty).
#include "engine/Math.h"

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  GameObject* gameObject() const { return owner_; }
  Transform* parent() const;

  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    Changed();
  }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q) {
    localRotation_ = q.Normalized();
    Changed();
  }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) {
    localScale_ = s;
    Changed();
  }

  Vector3 position() const;
  void SetPosition(Vector3 world);
  Quaternion rotation() const;
  void SetRotation(Quaternion world);
  Vector3 lossyScale() const;
  void SetLossyScale(Vector3 world);  // sets the local scale so the world scale becomes this

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;

  // Euler z of the world rotation in degrees, (-180, 180].
  float eulerZ() const {
    const WorldPose& w = World();
    if (!w.eulerZKnown) {
      w.eulerZ = w.rotation.EulerZ();
      w.eulerZKnown = true;
    }
    return w.eulerZ;
  }

  // The parent changed (the object was moved in the tree): the world pose is recomputed on next use.
  void ParentChanged() { Changed(); }

 private:
  // Local to world: linear part (column-major 3 x 3) and translation, plus the world rotation and scale.
  struct WorldPose {
    float linear[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Vector3 position{};
    Quaternion rotation{};
    Vector3 lossyScale{1, 1, 1};
    mutable float eulerZ = 0;  // worked out when first asked for
    mutable bool eulerZKnown = false;
  };

  void Changed() {
    if (!dirty_) MarkDirty();
  }
  void MarkDirty();
  const WorldPose& World() const {
    if (dirty_) Recompute();
    return world_;
  }
  void Recompute() const;

  GameObject* owner_;
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  mutable WorldPose world_;
  mutable bool dirty_ = true;
};

}  // namespace engine
