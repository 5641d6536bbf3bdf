#pragma once
// The deterministic backend for tests, the simulator and bots: fixed 1/60 s steps, scripted taps, and a
// record of the sounds, vibrations, URLs and quit requests the game made. Constructing it installs it into a
// runtime (the current one unless told) as the platform and the audio backend and sets that runtime's screen
// to 1080 x 1920; destroying it uninstalls it. Its frames run in that runtime.
#include <deque>
#include <string>
#include <vector>

#include "engine/DrawList.h"
#include "engine/IAudioBackend.h"
#include "engine/IPlatform.h"
#include "engine/Math.h"
#include "engine/Runtime.h"

namespace engine {

class HeadlessBackend : public IPlatform, public IAudioBackend {
 public:
  explicit HeadlessBackend(Runtime& runtime = Runtime::Current());
  ~HeadlessBackend() override;
  HeadlessBackend(const HeadlessBackend&) = delete;
  HeadlessBackend& operator=(const HeadlessBackend&) = delete;

  // Each frame: the next queued tap (pointer down and up), UI pointer routing, one scene frame, then the
  // input frame ends.
  void Step(int frames = 1);
  void TapScreen(Vector2 screenPixels);  // for the next Step
  // A pointer held across frames (a drag): one queued event per Step, after the queued taps.
  void PointerDown(Vector2 screenPixels);
  void PointerMove(Vector2 screenPixels);
  void PointerUp(Vector2 screenPixels);
  void PressBack();              // the phone's back key, in the next Step
  void TapWorld(Vector2 world);  // through the main camera; an error when there is none
  size_t pendingTaps() const { return taps_.size() + pointer_.size(); }

  std::vector<std::string> TakeSounds();  // every clip started since the last take, whatever its volume
  float lastVolume = 0;                   // volume of the last clip started
  int TakeVibrations();
  std::vector<std::string> TakeUrls();
  bool quitRequested() const { return quit_; }
  int stopCount() const { return stops_; }
  // The current scene's draw list, built when first read after a frame (nothing draws headless, so a
  // frame that nobody looks at costs no list).
  const std::vector<DrawItem>& drawList() const;
  // Builds the draw list every `frames` frames even when nobody reads it, so a long random run still
  // walks the drawing code now and then. Below 1 is taken as 1; by default it is built only when read.
  void SetDrawInterval(int frames) { drawInterval_ = frames < 1 ? 1 : frames; }
  int frame() const { return frame_; }

  // IPlatform
  RuntimePlatform Platform() const override { return RuntimePlatform::LinuxEditor; }
  void OpenURL(const std::string& url) override { urls_.push_back(url); }
  void Quit() override { quit_ = true; }
  void Vibrate() override { ++vibrations_; }

  // IAudioBackend
  void PlayClip(const std::string& clip, float volume, bool oneShot, bool loop,
                const AudioSource* source) override;
  void StopSource(const AudioSource* source) override;

 private:
  Runtime& runtime_;
  std::deque<Vector2> taps_;
  struct PointerEvent {
    Vector2 at;
    bool down;
  };
  std::deque<PointerEvent> pointer_;
  bool back_ = false;
  std::vector<std::string> sounds_;
  std::vector<std::string> urls_;
  mutable std::vector<DrawItem> drawList_;
  mutable bool drawListStale_ = true;
  int vibrations_ = 0;
  int stops_ = 0;
  int frame_ = 0;
  int drawInterval_ = 0;  // 0: built only when read
  bool quit_ = false;
};

}  // namespace engine
