#include "engine/Transform.h"

#include "engine/GameObject.h"

namespace engine {

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  Vector3 p = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
  const Transform* up = parent();
  return up ? up->TransformPoint(p) : p;
}

static float SafeDiv(float a, float b) { return b == 0 ? 0 : a / b; }

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  const Transform* up = parent();
  Vector3 p = up ? up->InverseTransformPoint(world) : world;
  Vector3 r = localRotation_.Inverse() * (p - localPosition_);
  return {SafeDiv(r.x, localScale_.x), SafeDiv(r.y, localScale_.y), SafeDiv(r.z, localScale_.z)};
}

Vector3 Transform::position() const {
  const Transform* up = parent();
  return up ? up->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 world) {
  const Transform* up = parent();
  localPosition_ = up ? up->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
  const Transform* up = parent();
  return up ? (up->rotation() * localRotation_).Normalized() : localRotation_;
}

void Transform::SetRotation(Quaternion world) {
  const Transform* up = parent();
  localRotation_ = up ? (up->rotation().Inverse() * world).Normalized() : world.Normalized();
}

Vector3 Transform::lossyScale() const {
  const Transform* up = parent();
  return up ? Vector3::Scale(up->lossyScale(), localScale_) : localScale_;
}

void Transform::SetLossyScale(Vector3 world) {
  const Transform* up = parent();
  if (!up) {
    localScale_ = world;
    return;
  }
  Vector3 ps = up->lossyScale();
  localScale_ = {SafeDiv(world.x, ps.x), SafeDiv(world.y, ps.y), SafeDiv(world.z, ps.z)};
}

}  // namespace engine
