/*
 * Picks the main camera and converts between screen pixels and world points. Cameras add
 * themselves to a shared list while enabled, and main() uses that list only when there is no
 * current scene. Both conversions go through a -1 to 1 range across the view, so they undo each
 * other.
 */
#include "engine/Camera.h"

#include <algorithm>
#include <vector>

#include "engine/FoundVector.h"
#include "engine/RuntimeParts.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"

namespace engine {

namespace {
// Enabled cameras, for scenes run outside the scene manager (tests, tools).
std::vector<Camera*>& Enabled() {
  return detail::Parts().cameras;
}
}  // namespace

void Camera::OnEnable() {
  Enabled().push_back(this);
}

void Camera::OnDisable() {
  auto& list = Enabled();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

Camera* Camera::main() {
  if (Scene* scene = SceneManager::Current()) {
    for (Camera* c : scene->FindObjectsOfType<Camera>()) {
      if (c->enabled()) return c;
    }
    // A current scene without an enabled camera gives null; it does not fall back to the shared
    // list.
    return nullptr;
  }
  return Enabled().empty() ? nullptr : Enabled().front();
}

float Camera::HalfWidth() const {
  // Half height times aspect: size 5 on a 1080 by 1920 screen gives 2.8125.
  return orthographicSize * static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  const Vector3 eye = transform().position();
  const float u = screen.x / static_cast<float>(Screen::width()) * 2.0f - 1.0f;
  const float v = screen.y / static_cast<float>(Screen::height()) * 2.0f - 1.0f;
  return {eye.x + u * HalfWidth(), eye.y + v * HalfHeight(), eye.z + screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Vector3 eye = transform().position();
  const float u = (world.x - eye.x) / HalfWidth();
  const float v = (world.y - eye.y) / HalfHeight();
  return {(u + 1.0f) * 0.5f * static_cast<float>(Screen::width()),
          (v + 1.0f) * 0.5f * static_cast<float>(Screen::height()), world.z - eye.z};
}

}  // namespace engine
