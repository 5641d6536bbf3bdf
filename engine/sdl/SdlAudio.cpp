/*
 * Plays clips on a fixed set of mixer channels and keeps a record beside each one of its volume,
 * parameter and source. Play fills a record, Update refreshes its level and notices when the sound
 * has ended, and Stop cuts or detaches it. Loaded clips are cached by name until destruction. If
 * the device did not open, Play, Stop and Update return at once.
 */
#include "engine/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#include "engine/AudioMixer.h"
#include "engine/AudioSource.h"
#include "engine/Log.h"

namespace engine {

namespace {
constexpr int kChannels = 16;
constexpr const char* kDefaultParameter = "Sounds";
const char* const kPreloaded[] = {"select", "land", "hammer1", "hammer2", "win"};
}  // namespace

SdlAudio::SdlAudio(std::string soundsFolder) : folder_(std::move(soundsFolder)) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Debug::LogWarning(std::string("Audio: no audio device (") + SDL_GetError() +
                      "); the game plays silently");
    return;
  }
  open_ = true;
  Mix_AllocateChannels(kChannels);
  // Index i here is mixer channel i, so both counts must stay equal.
  channels_.resize(kChannels);
  // Fills the cache early, so the first play of these clips reads no file.
  for (const char* clip : kPreloaded) Chunk(clip);
}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  // Nothing may still be playing a chunk when it is freed, and the chunks go before the mixer
  // closes.
  Mix_HaltChannel(-1);
  for (auto& [name, chunk] : chunks_) {
    if (chunk) Mix_FreeChunk(chunk);
  }
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::Chunk(const std::string& clip) {
  auto it = chunks_.find(clip);
  if (it != chunks_.end()) return it->second;
  const std::string path = folder_ + "/" + clip + ".wav";
  Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
  if (!chunk)
    Debug::LogError("Audio: cannot load the clip '" + clip + "' from " + path + ": " + Mix_GetError());
  // A failed load is stored too, as null, so a missing clip is tried and logged once.
  chunks_[clip] = chunk;
  return chunk;
}

float SdlAudio::Level(const Channel& channel) const {
  const float gain = channel.volume * AudioMixer::Main().LinearVolume(channel.parameter);
  // For example, volume 0.8 at a mixer level of 1.5 gives 1.2, which is cut to 1.
  return gain < 0 ? 0 : (gain > 1 ? 1 : gain);
}

void SdlAudio::Play(const std::string& clip, float volume, bool oneShot, bool loop,
                    const AudioSource* source) {
  if (!open_) return;
  Mix_Chunk* chunk = Chunk(clip);
  if (!chunk) return;
  // A source plays one clip of its own at a time; one-shots overlap it and each other.
  if (!oneShot && source) {
    for (size_t i = 0; i < channels_.size(); ++i) {
      Channel& c = channels_[i];
      if (c.busy && !c.oneShot && c.source.Get() == source) {
        Mix_HaltChannel(static_cast<int>(i));
        c = Channel{};
      }
    }
  }
  const int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (ch < 0 || ch >= static_cast<int>(channels_.size()))
    return;  // all channels busy: dropped, as a phone would
  Channel& c = channels_[ch];
  c.busy = true;
  c.volume = volume;
  c.parameter =
      source && !source->outputParameter.empty() ? source->outputParameter.str() : kDefaultParameter;
  c.oneShot = oneShot;
  // The const is dropped because Update later calls MarkFinished on the source.
  c.source = const_cast<AudioSource*>(source);
  Mix_Volume(ch, static_cast<int>(std::lround(Level(c) * MIX_MAX_VOLUME)));
}

void SdlAudio::Stop(const AudioSource* source) {
  if (!open_ || !source) return;
  for (size_t i = 0; i < channels_.size(); ++i) {
    Channel& c = channels_[i];
    if (!c.busy || c.source.Get() != source) continue;
    // One-shots play out (the source may be going away, so it is forgotten); its own clip stops.
    if (!c.oneShot) Mix_HaltChannel(static_cast<int>(i));
    c.source.Reset();
    // A one-shot stays busy without a source, so Update still adjusts its volume but notifies
    // nobody when it ends.
    c.busy = c.oneShot;
  }
}

void SdlAudio::Update() {
  if (!open_) return;
  for (size_t i = 0; i < channels_.size(); ++i) {
    Channel& c = channels_[i];
    if (!c.busy) continue;
    const int ch = static_cast<int>(i);
    if (Mix_Playing(ch)) {
      Mix_Volume(ch, static_cast<int>(std::lround(Level(c) * MIX_MAX_VOLUME)));
      continue;
    }
    // Cleared before the scan below so this channel does not count itself. If channels 0 and 3 of
    // one source end together, 0 still sees 3 as busy, and only 3 reports the finish.
    c.busy = false;
    AudioSource* source = c.source.Get();
    c.source.Reset();
    if (!source) continue;
    bool stillPlaying = false;
    for (const Channel& other : channels_)
      stillPlaying = stillPlaying || (other.busy && other.source.Get() == source);
    if (!stillPlaying) source->MarkFinished();
  }
}

}  // namespace engine
