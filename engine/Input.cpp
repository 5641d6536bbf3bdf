/*
 * Holds pointer, scroll and back-key state in one shared record that the Feed calls write and the
 * getters read. EndFrame belongs after the frame's readers: it clears down, up, scroll and back,
 * while position and held carry over.
 */
#include "engine/Input.h"

#include "engine/RuntimeParts.h"

namespace engine {

namespace {
detail::PointerPart& Pointer() {
  return detail::Parts().input;
}
}  // namespace

bool Input::GetMouseButtonDown(int button) {
  return button == 0 && Pointer().down;
}
bool Input::GetMouseButton(int button) {
  return button == 0 && Pointer().held;
}
bool Input::GetMouseButtonUp(int button) {
  return button == 0 && Pointer().up;
}
Vector3 Input::mousePosition() {
  return Vector3(Pointer().position);
}
float Input::mouseScrollDelta() {
  return Pointer().scroll;
}
bool Input::GetBackDown() {
  return Pointer().back;
}
void Input::FeedBack() {
  Pointer().back = true;
}

void Input::FeedPointer(Vector2 screenPixels, bool down) {
  Pointer().position = screenPixels;
  // Down and up are set only on a change against `held`, so repeated reports add nothing; `held`
  // must therefore be updated last.
  if (down && !Pointer().held) Pointer().down = true;
  if (!down && Pointer().held) Pointer().up = true;
  Pointer().held = down;
}

void Input::FeedScroll(float delta) {
  // Several reports in one frame add up: 1 and then 2 read as 3.
  Pointer().scroll += delta;
}

void Input::EndFrame() {
  Pointer().down = false;
  Pointer().up = false;
  Pointer().scroll = 0;
  Pointer().back = false;
}

void Input::Reset() {
  Pointer() = detail::PointerPart{};
}

}  // namespace engine
