/*
 * Times named clips and reports when they end; it moves nothing itself. Lengths come from a shared
 * registry, and Play looks the length up again, so a clip may be registered after SetClip. Update
 * then advances the time until the length is reached and invokes onFinished.
 */
#include "engine/ClipAnimation.h"

#include <map>
#include <set>
#include <string>

#include "engine/Log.h"
#include "engine/RuntimeParts.h"
#include "engine/Time.h"

namespace engine {

namespace {

// Far below a frame, far above the error of summing float steps.
constexpr float kTolerance = 1e-4f;

using ClipRegistry = detail::ClipPart;

ClipRegistry& Clips() {
  return detail::Parts().clips;
}

// Length of a clip, warning once per unknown name.
float LengthForPlay(const std::string& name) {
  ClipRegistry& r = Clips();
  auto it = r.lengths.find(name);
  if (it != r.lengths.end()) return it->second;
  // insert reports true only for a name not yet in the set, which limits the warning to once.
  if (r.warned.insert(name).second) {
    Debug::LogWarning("ClipAnimation: no clip named '" + name + "' is registered; it ends at once");
  }
  return 0;
}

}  // namespace

void ClipAnimation::RegisterClip(const std::string& name, float lengthSeconds) {
  Clips().lengths[name] = lengthSeconds > 0 ? lengthSeconds : 0;
  Clips().warned.erase(name);
}

float ClipAnimation::ClipLength(const std::string& name) {
  auto it = Clips().lengths.find(name);
  return it == Clips().lengths.end() ? 0.0f : it->second;
}

bool ClipAnimation::HasClip(const std::string& name) {
  return Clips().lengths.count(name) != 0;
}

void ClipAnimation::ClearClips() {
  Clips().lengths.clear();
  Clips().warned.clear();
}

void ClipAnimation::SetClip(const std::string& name) {
  clip_ = name;
  playing_ = false;
  finished_ = false;
  time_ = 0;
  // ClipLength does not warn, so an unknown name is reported only when played.
  length_ = ClipLength(name);
}

void ClipAnimation::Play() {
  if (clip_.empty()) {
    Debug::LogError("ClipAnimation on '" + name() + "': Play with no clip set");
    return;
  }
  length_ = LengthForPlay(clip_);
  time_ = 0;
  finished_ = false;
  playing_ = true;
  playFrame_ = Time::frameCount();
}

void ClipAnimation::Play(const std::string& name) {
  clip_ = name;
  Play();
}

void ClipAnimation::Stop() {
  // Keeps the time reached and does not invoke onFinished.
  playing_ = false;
}

float ClipAnimation::normalizedTime() const {
  // Avoids dividing by zero for a clip without length.
  if (length_ <= 0) return finished_ ? 1.0f : 0.0f;
  return time_ / length_;
}

void ClipAnimation::Update() {
  // The frame that started the clip shows its first pose; time runs from the next one.
  if (!playing_ || Time::frameCount() == playFrame_) return;
  time_ += Time::deltaTime();
  // With a length of 0.5, a sum of 0.49995 already counts as the end.
  if (time_ + kTolerance < length_) return;
  time_ = length_;
  playing_ = false;
  finished_ = true;
  // Comes last so that a handler can call Play again without its new state being overwritten.
  onFinished.Invoke(clip_);
}

}  // namespace engine
