#pragma once
// Plays one named clip at a time in scaled game time, without looping. Clip lengths come from a registry
// filled from data.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/StringField.h"

namespace engine {

class ClipAnimation : public Component {
 public:
  Event<std::string> onFinished;

  void SetClip(const std::string& name);  // stops what was playing
  void Play();                            // the current clip from its start
  void Play(const std::string& name);
  void Stop();
  const std::string& clip() const { return clip_.str(); }
  bool isPlaying() const { return playing_; }
  // 0 at the start, 1 at the end (also for a finished clip of length 0).
  float normalizedTime() const;

  // Unknown clips have length 0 (a warning is logged once per name).
  static void RegisterClip(const std::string& name, float lengthSeconds);
  static float ClipLength(const std::string& name);
  static bool HasClip(const std::string& name);
  static void ClearClips();

 protected:
  void Update() override;

 private:
  StringField clip_;
  bool playing_ = false;
  bool finished_ = false;
  float time_ = 0;
  float length_ = 0;
  int playFrame_ = -1;
};

}  // namespace engine
