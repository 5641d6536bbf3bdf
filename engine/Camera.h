#pragma once
// An orthographic camera looking down -z at its world position (its rotation is not used). Screen points
// are pixels, origin bottom-left, y up, over the Screen size.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Camera : public Component {
 public:
  float orthographicSize = 5;  // half the view height in world units
  Color backgroundColor{0, 0, 0, 1};

  // The first active, enabled camera of the current scene; without a current scene, the first active
  // camera anywhere; null when none.
  static Camera* main();

  // z of the result: camera z + screen z (distance in front of the camera).
  Vector3 ScreenToWorldPoint(Vector3 screenPixels) const;
  // z of the result: world z - camera z.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  float HalfHeight() const { return orthographicSize; }
  float HalfWidth() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine
