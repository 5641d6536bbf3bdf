#pragma once
// Work kept off the frame. The game hands a job over and looks for its result in later frames; the
// runner decides where the work happens. The window runs jobs on one worker thread; the default runs
// each one at once, inside Submit, which keeps headless runs repeatable frame for frame.
#include <functional>
#include <memory>

namespace engine {

class IJobRunner {
 public:
  virtual ~IJobRunner() = default;
  // The job touches only what it was given; it must not reach the scene.
  virtual void Submit(std::function<void()> job) = 0;
};

class Jobs {
 public:
  // Null puts back the default, which runs jobs inside Submit.
  static void Use(std::unique_ptr<IJobRunner> runner);
  static void Submit(std::function<void()> job);
};

// One worker thread; jobs run in the order submitted. Destroying it waits for the running job and
// drops those not started.
std::unique_ptr<IJobRunner> MakeThreadJobRunner();

}  // namespace engine
