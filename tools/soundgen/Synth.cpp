#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "WavWriter.h"

namespace soundgen {

namespace {

constexpr float kTwoPi = 6.28318530718f;

// Deterministic white noise in -1..1.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
  }

 private:
  uint32_t state_;
};

// One-pole low-pass; cutoff in Hz.
class LowPass {
 public:
  explicit LowPass(float cutoff) : a_(1.0f - std::exp(-kTwoPi * cutoff / kSampleRate)) {}
  float Step(float x) { return y_ += a_ * (x - y_); }

 private:
  float a_;
  float y_ = 0;
};

size_t Samples(float seconds) {
  return static_cast<size_t>(seconds * kSampleRate);
}

// Peak to `peak`, with short fades at both ends so the clip starts and stops without a click.
void Finish(std::vector<float>& s, float peak) {
  float m = 0;
  for (float v : s) m = std::max(m, std::abs(v));
  if (m > 0)
    for (float& v : s) v *= peak / m;
  const size_t in = std::min(s.size(), Samples(0.002f)), out = std::min(s.size(), Samples(0.008f));
  for (size_t i = 0; i < in; ++i) s[i] *= static_cast<float>(i) / in;
  for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / out;
}

}  // namespace

std::vector<float> SelectClick() {
  // A soft pop: a sine gliding down fast, with a breath of noise on the attack.
  std::vector<float> s(Samples(0.12f));
  Noise noise(7);
  LowPass soft(2500);
  float phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    float freq = 520.0f + 620.0f * std::exp(-t / 0.018f);
    phase += kTwoPi * freq / kSampleRate;
    float env = (1.0f - std::exp(-t / 0.002f)) * std::exp(-t / 0.032f);
    float tone = std::sin(phase) + 0.25f * std::sin(2 * phase);
    float breath = soft.Step(noise.Next()) * std::exp(-t / 0.006f);
    s[i] = tone * env + breath * 0.6f;
  }
  Finish(s, 0.6f);
  return s;
}

std::vector<float> LandThud() {
  // Low body thump plus a muffled slap.
  std::vector<float> s(Samples(0.15f));
  Noise noise(11);
  LowPass muffle(700), muffle2(700);
  float phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    float freq = 55.0f + 110.0f * std::exp(-t / 0.035f);
    phase += kTwoPi * freq / kSampleRate;
    float body = std::sin(phase) * (1.0f - std::exp(-t / 0.003f)) * std::exp(-t / 0.05f);
    float slap = muffle2.Step(muffle.Step(noise.Next())) * std::exp(-t / 0.018f) * 3.0f;
    s[i] = std::tanh(1.6f * (body + slap));
  }
  Finish(s, 0.7f);
  return s;
}

std::vector<float> HammerStrike(float pitch, unsigned seed) {
  // Struck metal: inharmonic partials that die away at different rates, over a bright impact.
  struct Partial {
    float ratio, amp, decay;
  };
  const Partial partials[] = {{1.0f, 1.0f, 0.11f},  {2.32f, 0.6f, 0.075f}, {3.86f, 0.45f, 0.055f},
                              {5.41f, 0.3f, 0.04f}, {7.13f, 0.2f, 0.028f}, {1.004f, 0.5f, 0.14f}};
  std::vector<float> s(Samples(0.3f));
  Noise noise(seed);
  LowPass lp(3000);
  LowPass thumpFilter(180);
  for (size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    float ring = 0;
    for (const Partial& p : partials)
      ring += p.amp * std::sin(kTwoPi * pitch * p.ratio * t) * std::exp(-t / p.decay);
    float n = noise.Next();
    float crack = (n - lp.Step(n)) * std::exp(-t / 0.006f) * 1.2f;
    float thump = std::sin(kTwoPi * 95.0f * t) * std::exp(-t / 0.03f) * 0.8f +
                  thumpFilter.Step(n) * std::exp(-t / 0.02f);
    s[i] = ring * (1.0f - std::exp(-t / 0.0008f)) * 0.5f + crack + thump;
  }
  Finish(s, 0.75f);
  return s;
}

std::vector<float> WinArpeggio() {
  // C major rising, each note a little bell, then the top chord rings out.
  const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
  const float chord[] = {1046.5f, 1318.5f, 1568.0f};
  std::vector<float> s(Samples(1.2f), 0.0f);
  auto bell = [&s](float start, float freq, float gain, float decay) {
    size_t first = Samples(start);
    for (size_t i = first; i < s.size(); ++i) {
      float t = static_cast<float>(i - first) / kSampleRate;
      float vib = 1.0f + 0.003f * std::sin(kTwoPi * 5.5f * t);
      float ph = kTwoPi * freq * vib * t;
      float tone = std::sin(ph) + 0.35f * std::sin(2 * ph) * std::exp(-t / 0.08f) + 0.12f * std::sin(3 * ph);
      float env = (1.0f - std::exp(-t / 0.004f)) * std::exp(-t / decay);
      s[i] += gain * tone * env;
    }
  };
  // Later notes a little softer, since they ring over the earlier ones.
  const float gains[] = {1.0f, 0.8f, 0.68f, 0.6f};
  for (int k = 0; k < 4; ++k) bell(0.11f * k, notes[k], gains[k], 0.28f);
  for (float f : chord) bell(0.46f, f, 0.32f, 0.38f);
  // Fade the tail to silence by the end.
  const size_t tail = Samples(0.35f);
  for (size_t i = 0; i < tail; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / tail;
  Finish(s, 0.7f);
  return s;
}

std::vector<float> RefuseBuzz() {
  // Two quick low notes, the second a step lower, on a soft square: a gentle "uh-uh".
  std::vector<float> s(Samples(0.26f));
  LowPass soft(1400);
  float phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    bool second = t >= 0.13f;
    float local = second ? t - 0.13f : t;
    float freq = second ? 185.0f : 220.0f;
    phase += kTwoPi * freq / kSampleRate;
    float env = (1.0f - std::exp(-local / 0.004f)) * std::exp(-local / 0.045f);
    float square = std::sin(phase) + 0.33f * std::sin(3 * phase) + 0.2f * std::sin(5 * phase);
    s[i] = soft.Step(square) * env;
  }
  Finish(s, 0.55f);
  return s;
}

}  // namespace soundgen
