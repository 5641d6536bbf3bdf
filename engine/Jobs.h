#pragma once
// Work kept off the frame. The game hands a job over and looks for its result in later frames; the
// runner decides where the work happens. The window runs jobs on one worker thread; the default runs
// each one at once, inside Submit, which keeps headless runs repeatable frame for frame.
//
// A long job can be handed over in slices instead: the default runner then gives each frame a budget
// counted in the job's own units of work (never in time, so a headless run stays repeatable), and the
// job's answer arrives in a later frame when one frame's budget is not enough.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

// What one slice of a job did: the units of its budget it used, and whether the job is finished.
struct Slice {
  uint64_t used = 0;
  bool done = false;
};
// Called with the units it may use; does at most about that much and says what it did.
using SlicedJob = std::function<Slice(uint64_t budget)>;

class IJobRunner {
 public:
  virtual ~IJobRunner() = default;
  // The job touches only what it was given; it must not reach the scene.
  virtual void Submit(std::function<void()> job) = 0;
  // By default the slices run back to back as one job, through Submit.
  virtual void SubmitSliced(SlicedJob job);
};

class Jobs {
 public:
  // Units a frame gives the default runner's sliced jobs between them. The solver's unit is a
  // position looked at: 512 of them are 0.2-0.45 ms on the largest board on this machine.
  static constexpr uint64_t kFrameBudget = 512;

  // Null puts back the default, which runs jobs inside Submit.
  static void Use(std::unique_ptr<IJobRunner> runner);
  static void Submit(std::function<void()> job);
  // With the default runner the job takes a first slice at once, within what this frame has left;
  // the rest follow in later frames, older jobs first.
  static void SubmitSliced(SlicedJob job);

  // The default runner's sliced jobs with what is left of this frame's budget; the scene runs this
  // once a frame, after the late updates.
  static void RunSlices();
  // Sliced jobs the default runner has not finished.
  static size_t SlicedPending();
  // The units of each frame's budget; 0 puts back kFrameBudget (tests use a small one to spread a
  // job over many frames).
  static void SetFrameBudget(uint64_t units);
};

// One worker thread; jobs run in the order submitted. Destroying it waits for the running job and
// drops those not started.
std::unique_ptr<IJobRunner> MakeThreadJobRunner();

}  // namespace engine
