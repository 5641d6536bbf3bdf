#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace engine {

using Json = nlohmann::ordered_json;  // as in engine/Json.h, without pulling in the parser

// Tangents are slopes (value per unit of time). An infinite tangent holds the left key's value until
// the next key (a step).
struct Keyframe {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

// A curve through keyframes: cubic Hermite between neighbouring keys, the end values held outside.
class AnimationCurve {
 public:
  AnimationCurve();
  // Keys are put in time order.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // Straight line; tangents set to its slope. Equal times give a single key at (t0, v0).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // Smooth start and stop: zero tangents. Equal times give a single key at (t0, v0).
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  // A single key at time 0.
  static AnimationCurve Constant(float v);

  // 0 for a curve without keys.
  float Evaluate(float t) const;
  const std::vector<Keyframe>& Keys() const;

  // Reads {"keys":[[t,v],[t,v,in,out],...]}, {"linear":[t0,v0,t1,v1]} or {"easeInOut":[t0,v0,t1,v1]}.
  // A [t, v] key has zero tangents. Keys must be in increasing time order. On failure `out` is untouched and
  // `error` names the field.
  static bool FromJson(const Json& j, AnimationCurve& out, std::string& error);

 private:
  // A curve never changes once made, so its copies (one per prisoner slot) share the keys.
  std::shared_ptr<const std::vector<Keyframe>> keys_;
};

}  // namespace engine
