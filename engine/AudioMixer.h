#pragma once
// Named level parameters in dB, as a mixer exposes them. Not a component: one main mixer for the game.
#include <map>
#include <string>

namespace engine {

class AudioMixer {
 public:
  static AudioMixer& Main();

  void ExposeParameter(const std::string& name, float defaultValue);
  bool IsExposed(const std::string& name) const { return values_.count(name) != 0; }
  // An unexposed name returns false and logs a warning.
  bool SetFloat(const std::string& name, float value);
  bool GetFloat(const std::string& name, float& value) const;
  // Gain of a dB parameter: 10^(dB/20), 0 at or below -80 dB; 1 for an unexposed name.
  float LinearVolume(const std::string& name) const;
  static float DecibelsToLinear(float dB);
  void Reset() { values_.clear(); }

 private:
  std::map<std::string, float> values_;
};

}  // namespace engine
