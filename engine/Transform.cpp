/*
 * Combines local position, rotation and scale with the parent's world pose into a cached pose, and
 * turns world values back into local ones for the setters. Recompute fills world_ and clears
 * dirty_; MarkDirty flags the subtree. The linear part is stored column by column, so row r of
 * column c is at c * 3 + r.
 */
#include "engine/Transform.h"

#include "engine/GameObject.h"

namespace engine {

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

void Transform::MarkDirty() {
  dirty_ = true;
  for (const auto& child : owner_->children()) {
    Transform& t = child->transform();
    // A dirty child is skipped with its subtree, which relies on nothing clean lying below a dirty
    // transform.
    if (!t.dirty_) t.MarkDirty();
  }
}

void Transform::Recompute() const {
  const Transform* up = parent();
  // This transform's own linear part: rotation times scale, column by column.
  const Vector3 cx = localRotation_ * Vector3(localScale_.x, 0, 0);
  const Vector3 cy = localRotation_ * Vector3(0, localScale_.y, 0);
  const Vector3 cz = localRotation_ * Vector3(0, 0, localScale_.z);
  const float local[9] = {cx.x, cx.y, cx.z, cy.x, cy.y, cy.z, cz.x, cz.y, cz.z};
  if (!up) {
    for (int i = 0; i < 9; ++i) world_.linear[i] = local[i];
    world_.position = localPosition_;
    world_.rotation = localRotation_;
    world_.lossyScale = localScale_;
  } else {
    const WorldPose& p = up->World();
    const float* a = p.linear;
    // Each result column is the parent's matrix applied to the matching local column.
    for (int c = 0; c < 3; ++c) {
      for (int r = 0; r < 3; ++r) {
        world_.linear[c * 3 + r] =
            a[r] * local[c * 3] + a[3 + r] * local[c * 3 + 1] + a[6 + r] * local[c * 3 + 2];
      }
    }
    const Vector3 lp = localPosition_;
    world_.position = {p.position.x + a[0] * lp.x + a[3] * lp.y + a[6] * lp.z,
                       p.position.y + a[1] * lp.x + a[4] * lp.y + a[7] * lp.z,
                       p.position.z + a[2] * lp.x + a[5] * lp.y + a[8] * lp.z};
    // Normalized so rounding errors don't build up down a deep hierarchy.
    world_.rotation = (p.rotation * localRotation_).Normalized();
    // Multiplied per axis, ignoring rotation: approximate for a turned child under an unevenly
    // scaled parent, where linear still holds the skew.
    world_.lossyScale = Vector3::Scale(p.lossyScale, localScale_);
  }
  world_.eulerZKnown = false;
  dirty_ = false;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  const WorldPose& w = World();
  const float* a = w.linear;
  return {w.position.x + a[0] * local.x + a[3] * local.y + a[6] * local.z,
          w.position.y + a[1] * local.x + a[4] * local.y + a[7] * local.z,
          w.position.z + a[2] * local.x + a[5] * local.y + a[8] * local.z};
}

static float SafeDiv(float a, float b) {
  return b == 0 ? 0 : a / b;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  // Through the kept world pose when it can be inverted; a zero scale somewhere goes the long way, where
  // each level divides safely.
  const WorldPose& w = World();
  const float* a = w.linear;
  // Cofactors of the matrix's first row: they give the determinant and form the inverse's first
  // column.
  const float c00 = a[4] * a[8] - a[7] * a[5], c01 = a[7] * a[2] - a[1] * a[8],
              c02 = a[1] * a[5] - a[4] * a[2];
  const float det = a[0] * c00 + a[3] * c01 + a[6] * c02;
  // A uniform scale of 0.001 gives about 1e-9 and is inverted here; 0.00001 gives 1e-15 and takes
  // the path below.
  if (det > 1e-12f || det < -1e-12f) {
    const float inv = 1.0f / det;
    const Vector3 d = world - w.position;
    const float c10 = a[6] * a[5] - a[3] * a[8], c11 = a[0] * a[8] - a[6] * a[2],
                c12 = a[3] * a[2] - a[0] * a[5];
    const float c20 = a[3] * a[7] - a[6] * a[4], c21 = a[6] * a[1] - a[0] * a[7],
                c22 = a[0] * a[4] - a[3] * a[1];
    return {(c00 * d.x + c10 * d.y + c20 * d.z) * inv, (c01 * d.x + c11 * d.y + c21 * d.z) * inv,
            (c02 * d.x + c12 * d.y + c22 * d.z) * inv};
  }
  const Transform* up = parent();
  // Undoes the levels from the root down, then this one's translation, rotation and scale; a
  // zero-scaled axis comes back as 0.
  Vector3 p = up ? up->InverseTransformPoint(world) : world;
  Vector3 r = localRotation_.Inverse() * (p - localPosition_);
  return {SafeDiv(r.x, localScale_.x), SafeDiv(r.y, localScale_.y), SafeDiv(r.z, localScale_.z)};
}

Vector3 Transform::position() const {
  return World().position;
}

// Under an unrotated parent at x = 10 with scale 2, world x = 14 is stored as local 2.
void Transform::SetPosition(Vector3 world) {
  const Transform* up = parent();
  localPosition_ = up ? up->InverseTransformPoint(world) : world;
  Changed();
}

Quaternion Transform::rotation() const {
  return World().rotation;
}

void Transform::SetRotation(Quaternion world) {
  const Transform* up = parent();
  // The parent's inverse goes on the left because Recompute multiplies parent rotation by local.
  localRotation_ = up ? (up->rotation().Inverse() * world).Normalized() : world.Normalized();
  Changed();
}

Vector3 Transform::lossyScale() const {
  return World().lossyScale;
}

void Transform::SetLossyScale(Vector3 world) {
  const Transform* up = parent();
  if (!up) {
    localScale_ = world;
  } else {
    Vector3 ps = up->lossyScale();
    // World 6 under a parent scale of 2 stores 3; under 0 it stores 0, since no local scale could
    // reach the target.
    localScale_ = {SafeDiv(world.x, ps.x), SafeDiv(world.y, ps.y), SafeDiv(world.z, ps.z)};
  }
  Changed();
}

}  // namespace engine
