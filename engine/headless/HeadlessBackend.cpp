/*
 * Queues scripted input and hands it to the engine one frame at a time, recording what the game
 * plays and opens. The input calls only store events; Step feeds them to Input, routes the
 * pointer, runs the scene frame and then ends the input frame. Recorded sounds, vibrations and
 * URLs pile up across frames until a Take call empties them.
 */
#include "engine/headless/HeadlessBackend.h"

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Time.h"

namespace engine {

HeadlessBackend::HeadlessBackend(Runtime& runtime) : runtime_(runtime) {
  RuntimeScope in(runtime_);
  runtime_.InstallBackend(this, this);
  Screen::SetSize(1080, 1920);
}

HeadlessBackend::~HeadlessBackend() {
  // Only undo our own installation; a newer backend may have replaced us.
  runtime_.UninstallBackend(this, this);
}

void HeadlessBackend::Step(int frames) {
  RuntimeScope in(runtime_);
  for (int i = 0; i < frames; ++i) {
    // At most one queued entry is used per frame, and held-pointer events wait until no tap is
    // left. With two taps and one PointerDown queued, Step(3) feeds a tap, a tap, then the press.
    if (!taps_.empty()) {
      const Vector2 at = taps_.front();
      taps_.pop_front();
      Input::FeedPointer(at, true);
      Input::FeedPointer(at, false);
    } else if (!pointer_.empty()) {
      Input::FeedPointer(pointer_.front().at, pointer_.front().down);
      pointer_.pop_front();
    }
    // A flag, not a queue: several presses before a Step reach the game as one.
    if (back_) {
      Input::FeedBack();
      back_ = false;
    }
    if (Scene* scene = SceneManager::Current()) EventSystem::ProcessPointer(*scene);
    SceneManager::RunFrame(Time::kFixedStep);
    drawListStale_ = true;
    // The list must be marked stale first, or drawList() would return the old one. With an
    // interval of 3, frames 0, 3 and 6 build it.
    if (drawInterval_ > 0 && frame_ % drawInterval_ == 0) drawList();
    Input::EndFrame();
    ++frame_;
  }
}

const std::vector<DrawItem>& HeadlessBackend::drawList() const {
  if (drawListStale_) {
    RuntimeScope in(runtime_);
    if (Scene* scene = SceneManager::Current()) {
      BuildDrawList(*scene, drawList_);
    } else {
      drawList_.clear();
    }
    drawListStale_ = false;
  }
  return drawList_;
}

void HeadlessBackend::TapScreen(Vector2 screenPixels) {
  taps_.push_back(screenPixels);
}
void HeadlessBackend::PointerDown(Vector2 screenPixels) {
  pointer_.push_back({screenPixels, true});
}
void HeadlessBackend::PointerMove(Vector2 screenPixels) {
  pointer_.push_back({screenPixels, true});
}
void HeadlessBackend::PointerUp(Vector2 screenPixels) {
  pointer_.push_back({screenPixels, false});
}
void HeadlessBackend::PressBack() {
  back_ = true;
}

void HeadlessBackend::TapWorld(Vector2 world) {
  RuntimeScope in(runtime_);
  Camera* camera = Camera::main();
  if (!camera) {
    Debug::LogError("TapWorld: the scene has no active main camera");
    return;
  }
  // Converted now, so a camera that moves before the tap is fed does not shift its pixel.
  TapScreen(camera->WorldToScreenPoint(Vector3(world)).XY());
}

std::vector<std::string> HeadlessBackend::TakeSounds() {
  std::vector<std::string> taken;
  // The swap leaves the record empty for the next take.
  taken.swap(sounds_);
  return taken;
}

int HeadlessBackend::TakeVibrations() {
  const int n = vibrations_;
  vibrations_ = 0;
  return n;
}

std::vector<std::string> HeadlessBackend::TakeUrls() {
  std::vector<std::string> taken;
  taken.swap(urls_);
  return taken;
}

void HeadlessBackend::PlayClip(const std::string& clip, float volume, bool, bool, const AudioSource*) {
  sounds_.push_back(clip);
  lastVolume = volume;
}

void HeadlessBackend::StopSource(const AudioSource*) {
  ++stops_;
}

}  // namespace engine
