/*
 * Builds keyframe curves from code or JSON and evaluates them. The factories and FromJson all go
 * through the constructor, which sorts the keys and allocates the block that copies then share by
 * count. Evaluate searches those sorted keys for the segment around a time and blends across it.
 */
#include "engine/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/Json.h"

namespace engine {

AnimationCurve::AnimationCurve(List<Keyframe> keys) {
  // Stable, so keys with equal times keep the order given; between the end keys, Evaluate then
  // uses the last of them from that time on.
  std::stable_sort(keys.begin(), keys.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
  // An empty list allocates nothing: null keys_ is how a curve without keys is stored.
  if (!keys.empty()) keys_ = new SharedKeys{std::move(keys)};
}

const List<Keyframe>& AnimationCurve::Keys() const {
  static const List<Keyframe> none;
  return keys_ ? keys_->keys : none;
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // Equal times would divide by zero in the slope below.
  if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0, 0}});
  const float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve({Keyframe{t0, v0, slope, slope}, Keyframe{t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  if (t0 == t1) return AnimationCurve({Keyframe{t0, v0, 0, 0}});
  // With flat tangents only the value weights count: from 0 to 1, a quarter of the way gives 3/16
  // - 2/64 = 0.15625.
  return AnimationCurve({Keyframe{t0, v0, 0, 0}, Keyframe{t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float v) {
  return AnimationCurve({Keyframe{0, v, 0, 0}});
}

float AnimationCurve::Evaluate(float t) const {
  const List<Keyframe>& keys = Keys();
  if (keys.empty()) return 0.0f;
  // For any real t, these two returns leave only times strictly inside the curve, so the search
  // below finds a key that has a predecessor.
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;

  // First key strictly after t; t lies in [left.time, right.time).
  auto it = std::upper_bound(keys.begin(), keys.end(), t,
                             [](float time, const Keyframe& k) { return time < k.time; });
  const Keyframe& right = *it;
  const Keyframe& left = *(it - 1);

  const float dt = right.time - left.time;
  if (dt <= 0.0f) return right.value;
  // Must come before the blend, where an infinite slope times a zero weight would give NaN.
  if (std::isinf(left.outTangent) || std::isinf(right.inTangent)) return left.value;

  // s runs from 0 to 1 across the segment. Tangents are per unit of time, so the sum scales them
  // by dt. For Linear(0, 0, 2, 4) at t = 1, s is 0.5 and the slope 2: 0.125*2*2 + 0.5*4 -
  // 0.125*2*2 = 2.
  const float s = (t - left.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  return h00 * left.value + h10 * dt * left.outTangent + h01 * right.value + h11 * dt * right.inTangent;
}

namespace {

// May leave out partly filled on failure, so callers pass a scratch array.
bool ReadFourNumbers(const Json& value, const char* field, float (&out)[4], std::string& error) {
  if (!value.is_array() || value.size() != 4) {
    error = std::string("field '") + field + "' must be [t0, v0, t1, v1]";
    return false;
  }
  for (size_t i = 0; i < 4; ++i) {
    if (!JsonToFloat(value[i], out[i])) {
      error = std::string("field '") + field + "' entry " + std::to_string(i) + " must be a number";
      return false;
    }
  }
  if (out[2] < out[0]) {
    error = std::string("field '") + field + "' must have t1 >= t0";
    return false;
  }
  return true;
}

}  // namespace

template <typename JsonValue>
bool AnimationCurve::FromJson(const JsonValue& j, AnimationCurve& out, std::string& error) {
  if (!j.is_object()) {
    error = "a curve must be an object with 'keys', 'linear' or 'easeInOut'";
    return false;
  }
  const int forms = static_cast<int>(j.contains("keys")) + static_cast<int>(j.contains("linear")) +
                    static_cast<int>(j.contains("easeInOut"));
  if (forms != 1) {
    error = forms == 0 ? "a curve needs one of 'keys', 'linear' or 'easeInOut'"
                       : "a curve takes only one of 'keys', 'linear' or 'easeInOut'";
    return false;
  }

  float n[4];
  if (j.contains("linear")) {
    if (!ReadFourNumbers(j["linear"], "linear", n, error)) return false;
    out = Linear(n[0], n[1], n[2], n[3]);
    return true;
  }
  if (j.contains("easeInOut")) {
    if (!ReadFourNumbers(j["easeInOut"], "easeInOut", n, error)) return false;
    out = EaseInOut(n[0], n[1], n[2], n[3]);
    return true;
  }

  // Exactly one form is present and the other two have returned, so 'keys' exists here.
  const Json& list = j["keys"];
  if (!list.is_array()) {
    error = "field 'keys' must be an array of keys";
    return false;
  }
  List<Keyframe> parsed;
  parsed.reserve(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& entry = list[i];
    const std::string name = "field 'keys' entry " + std::to_string(i);
    if (!entry.is_array() || (entry.size() != 2 && entry.size() != 4)) {
      error = name + " must be [time, value] or [time, value, inTangent, outTangent]";
      return false;
    }
    // The zeros stay as flat tangents for a two-number entry.
    float f[4] = {0, 0, 0, 0};
    for (size_t k = 0; k < entry.size(); ++k) {
      if (!JsonToFloat(entry[k], f[k])) {
        error = name + " must hold numbers only";
        return false;
      }
    }
    // Stricter than the constructor: equal times are refused too, so times 0, 1, 1 fail at entry
    // 2.
    if (!parsed.empty() && f[0] <= parsed.back().time) {
      error = "field 'keys' must be sorted by time: entry " + std::to_string(i) + " is not after entry " +
              std::to_string(i - 1);
      return false;
    }
    parsed.push_back(Keyframe{f[0], f[1], f[2], f[3]});
  }
  // Assigned only after every entry has passed. An empty array gives a curve without keys.
  out = AnimationCurve(std::move(parsed));
  return true;
}

// The template's body is in this source file, so other files link to this instantiation.
template bool AnimationCurve::FromJson<Json>(const Json& j, AnimationCurve& out, std::string& error);

}  // namespace engine
