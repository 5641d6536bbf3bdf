#pragma once
// A curve through keyframes, for the components that ease their motion. The header holds no standard
// container or JSON: every component that moves something includes it.
#include "engine/List.h"
#include "engine/StringFwd.h"

namespace engine {

// Tangents are slopes (value per unit of time). An infinite tangent holds the left key's value until
// the next key (a step).
struct Keyframe {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

// A curve through keyframes: cubic Hermite between neighbouring keys, the end values held outside.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys are put in time order.
  explicit AnimationCurve(List<Keyframe> keys);
  AnimationCurve(const AnimationCurve& other) : keys_(other.keys_) {
    if (keys_) ++keys_->users;
  }
  AnimationCurve(AnimationCurve&& other) noexcept : keys_(other.keys_) { other.keys_ = nullptr; }
  AnimationCurve& operator=(AnimationCurve&& other) noexcept {
    if (this != &other) {
      Release();
      keys_ = other.keys_;
      other.keys_ = nullptr;
    }
    return *this;
  }
  AnimationCurve& operator=(const AnimationCurve& other) {
    if (other.keys_) ++other.keys_->users;
    Release();
    keys_ = other.keys_;
    return *this;
  }
  ~AnimationCurve() { Release(); }

  // Straight line; tangents set to its slope. Equal times give a single key at (t0, v0).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // Smooth start and stop: zero tangents. Equal times give a single key at (t0, v0).
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  // A single key at time 0.
  static AnimationCurve Constant(float v);

  // 0 for a curve without keys.
  float Evaluate(float t) const;
  const List<Keyframe>& Keys() const;

  // Reads {"keys":[[t,v],[t,v,in,out],...]}, {"linear":[t0,v0,t1,v1]} or {"easeInOut":[t0,v0,t1,v1]}.
  // A [t, v] key has zero tangents. Keys must be in increasing time order. On failure `out` is untouched and
  // `error` names the field. `JsonValue` is engine::Json (engine/Json.h), the only type it is made for; a
  // template here so that this header needs no JSON.
  template <typename JsonValue>
  static bool FromJson(const JsonValue& j, AnimationCurve& out, std::string& error);

 private:
  // A curve never changes once made, so its copies (one per prisoner slot) share the keys. Curves live
  // on the scene's thread, so the count is a plain one.
  struct SharedKeys {
    List<Keyframe> keys;
    long users = 1;
  };
  void Release() {
    if (keys_ && --keys_->users == 0) delete keys_;
    keys_ = nullptr;
  }

  SharedKeys* keys_ = nullptr;
};

}  // namespace engine
