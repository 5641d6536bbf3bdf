/*
 * Point queries by linear scan over the colliders the scene returns, searched afresh on each call.
 */
#include "engine/Physics2D.h"

#include "engine/BoxCollider2D.h"
#include "engine/FoundVector.h"
#include "engine/Scene.h"

namespace engine {

std::vector<BoxCollider2D*> Physics2D::OverlapPointAll(Scene& scene, Vector2 world) {
  std::vector<BoxCollider2D*> hits;
  for (BoxCollider2D* c : scene.FindObjectsOfType<BoxCollider2D>()) {
    if (c->enabled() && c->OverlapPoint(world)) hits.push_back(c);
  }
  return hits;
}

BoxCollider2D* Physics2D::OverlapPoint(Scene& scene, Vector2 world) {
  std::vector<BoxCollider2D*> hits = OverlapPointAll(scene, world);
  // The last hit counts as topmost, which relies on the scene listing colliders in creation order.
  return hits.empty() ? nullptr : hits.back();
}

}  // namespace engine
