#pragma once
// Game time, the current runtime's. The backend advances it once a frame by a fixed step (1/60 s), scaled
// by timeScale.
namespace engine {

class Time {
 public:
  static constexpr double kFixedStep = 1.0 / 60.0;

  static float deltaTime();  // scaled
  static float unscaledDeltaTime();
  static float time();  // scaled game seconds
  static double timeAsDouble();
  static float realtimeSinceStartup();
  static double realtimeAsDouble();
  static int frameCount();
  static float timeScale();
  static void SetTimeScale(float scale);

  // Called by the scene at the start of a frame.
  static void Advance(double unscaledDelta);
  static void Reset();
};

}  // namespace engine
