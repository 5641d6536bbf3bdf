#include "engine/Input.h"

namespace engine {

namespace {
struct PointerState {
  Vector2 position;
  bool held = false;
  bool down = false;  // this frame
  bool up = false;    // this frame
  float scroll = 0;
  bool back = false;  // this frame
};
PointerState gPointer;
}  // namespace

bool Input::GetMouseButtonDown(int button) {
  return button == 0 && gPointer.down;
}
bool Input::GetMouseButton(int button) {
  return button == 0 && gPointer.held;
}
bool Input::GetMouseButtonUp(int button) {
  return button == 0 && gPointer.up;
}
Vector3 Input::mousePosition() {
  return Vector3(gPointer.position);
}
float Input::mouseScrollDelta() {
  return gPointer.scroll;
}
bool Input::GetBackDown() {
  return gPointer.back;
}
void Input::FeedBack() {
  gPointer.back = true;
}

void Input::FeedPointer(Vector2 screenPixels, bool down) {
  gPointer.position = screenPixels;
  if (down && !gPointer.held) gPointer.down = true;
  if (!down && gPointer.held) gPointer.up = true;
  gPointer.held = down;
}

void Input::FeedScroll(float delta) {
  gPointer.scroll += delta;
}

void Input::EndFrame() {
  gPointer.down = false;
  gPointer.up = false;
  gPointer.scroll = 0;
  gPointer.back = false;
}

void Input::Reset() {
  gPointer = PointerState{};
}

}  // namespace engine
