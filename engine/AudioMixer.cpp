/*
 * Stores decibel levels by name and converts them to gain on request. A name must be exposed
 * before SetFloat or GetFloat accepts it.
 */
#include "engine/AudioMixer.h"

#include <cmath>

#include "engine/Log.h"
#include "engine/RuntimeParts.h"

namespace engine {

AudioMixer& AudioMixer::Main() {
  return detail::Parts().mixer;
}

void AudioMixer::ExposeParameter(const std::string& name, float defaultValue) {
  // Exposing a name again resets its level to the new default.
  values_[name] = defaultValue;
}

bool AudioMixer::SetFloat(const std::string& name, float value) {
  auto it = values_.find(name);
  if (it == values_.end()) {
    Debug::LogWarning("AudioMixer: parameter '" + name + "' is not exposed");
    return false;
  }
  it->second = value;
  return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& value) const {
  auto it = values_.find(name);
  if (it == values_.end()) {
    Debug::LogWarning("AudioMixer: parameter '" + name + "' is not exposed");
    return false;
  }
  value = it->second;
  return true;
}

float AudioMixer::DecibelsToLinear(float dB) {
  // A floor for true silence: the formula alone would still give 0.0001 at -80. At -20 it gives
  // 0.1.
  if (dB <= -80.0f) return 0.0f;
  return static_cast<float>(std::pow(10.0, static_cast<double>(dB) / 20.0));
}

float AudioMixer::LinearVolume(const std::string& name) const {
  auto it = values_.find(name);
  // Unlike GetFloat, a missing name logs nothing here.
  return it == values_.end() ? 1.0f : DecibelsToLinear(it->second);
}

}  // namespace engine
