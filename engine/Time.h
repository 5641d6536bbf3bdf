#pragma once
// Game time. The backend advances it once a frame by a fixed step (1/60 s), scaled by timeScale.
namespace engine {

class Time {
 public:
  static constexpr double kFixedStep = 1.0 / 60.0;

  static float deltaTime() { return static_cast<float>(delta_); }  // scaled
  static float unscaledDeltaTime() { return static_cast<float>(unscaledDelta_); }
  static float time() { return static_cast<float>(time_); }  // scaled game seconds
  static double timeAsDouble() { return time_; }
  static float realtimeSinceStartup() { return static_cast<float>(realtime_); }
  static double realtimeAsDouble() { return realtime_; }
  static int frameCount() { return frameCount_; }
  static float timeScale() { return timeScale_; }
  static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

  // Called by the scene at the start of a frame.
  static void Advance(double unscaledDelta);
  static void Reset();

 private:
  static inline double delta_ = 0;
  static inline double unscaledDelta_ = 0;
  static inline double time_ = 0;
  static inline double realtime_ = 0;
  static inline int frameCount_ = 0;
  static inline float timeScale_ = 1.0f;
};

}  // namespace engine
