#pragma once
// Sound through SDL2_mixer: the game's WAVs by clip name, one-shots on free channels, every channel's
// volume following its mixer parameter each frame. Without an audio device it warns once and stays silent.
#include <map>
#include <string>
#include <vector>

#include "engine/Handle.h"

struct Mix_Chunk;

namespace engine {

class AudioSource;

class SdlAudio {
 public:
  // soundsFolder holds CLIP.wav for each clip name.
  explicit SdlAudio(std::string soundsFolder);
  ~SdlAudio();
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool available() const { return open_; }
  void Play(const std::string& clip, float volume, bool oneShot, bool loop, const AudioSource* source);
  void Stop(const AudioSource* source);
  // Once a frame: mixer levels onto the channels, and sources whose sound ended are told so.
  void Update();

 private:
  struct Channel {
    bool busy = false;
    float volume = 1;
    std::string parameter;  // copied: the source may go before its sound ends
    bool oneShot = true;
    Ref<AudioSource> source;
  };

  Mix_Chunk* Chunk(const std::string& clip);
  float Level(const Channel& channel) const;

  std::string folder_;
  bool open_ = false;
  std::map<std::string, Mix_Chunk*> chunks_;  // null: known to be missing
  std::vector<Channel> channels_;
};

}  // namespace engine
