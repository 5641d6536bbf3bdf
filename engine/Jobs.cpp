/*
 * Routes jobs to the runner in the shared parts, or runs them in the caller when there is none.
 * Sliced jobs without a runner wait in a queue, and each RunSlices feeds the oldest one until it
 * finishes or runs out of units, then goes on to the next. The threaded runner hands jobs to its
 * one worker through a queue under a mutex.
 */
#include "engine/Jobs.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/RuntimeParts.h"
#include "engine/Time.h"

namespace engine {

namespace {

std::unique_ptr<IJobRunner>& Current() {
  return detail::Parts().jobs;
}

class ThreadJobRunner final : public IJobRunner {
 public:
  ThreadJobRunner() : worker_([this] { Run(); }) {}
  ~ThreadJobRunner() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Set under the lock: otherwise the worker could test the flag, miss the wake-up and sleep
      // on, and the join would never return.
      stop_ = true;
      queue_.clear();
    }
    wake_.notify_all();
    worker_.join();
  }
  void Submit(std::function<void()> job) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      queue_.push_back(std::move(job));
    }
    wake_.notify_one();
  }

 private:
  void Run() {
    while (true) {
      std::function<void()> job;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        job = std::move(queue_.front());
        queue_.pop_front();
      }
      // Run outside the lock, so Submit never waits for a job to finish.
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stop_ = false;
  // Declared last: members are built in this order, and the thread uses the others from its start.
  std::thread worker_;
};

}  // namespace

void IJobRunner::SubmitSliced(SlicedJob job) {
  Submit([job = std::move(job)] {
    while (!job(UINT64_MAX).done) {
    }
  });
}

void Jobs::Use(std::unique_ptr<IJobRunner> runner) {
  Current() = std::move(runner);
}

void Jobs::SubmitSliced(SlicedJob job) {
  if (IJobRunner* runner = Current().get()) {
    runner->SubmitSliced(std::move(job));
    return;
  }
  detail::Parts().slices.queue.push_back(std::move(job));
  RunSlices();
}

void Jobs::RunSlices() {
  detail::SlicesPart& s = detail::Parts().slices;
  if (s.queue.empty()) return;
  // A frame's budget is shared by what runs in it, whether at a submit or here at its end.
  if (s.frame != Time::frameCount()) {
    s.frame = Time::frameCount();
    s.used = 0;
  }
  const uint64_t budget = s.budget == 0 ? kFrameBudget : s.budget;
  while (!s.queue.empty()) {
    // With 512 units, a job that finishes after 500 leaves 12 for the next; one that overshoots to
    // 520 leaves 0 instead of wrapping around.
    const uint64_t left = s.used < budget ? budget - s.used : 0;
    // A job that was cancelled meanwhile finishes with no budget at all.
    const Slice slice = s.queue.front()(left);
    s.used += slice.used;
    if (!slice.done) break;
    s.queue.pop_front();
  }
}

size_t Jobs::SlicedPending() {
  return detail::Parts().slices.queue.size();
}

void Jobs::SetFrameBudget(uint64_t units) {
  detail::Parts().slices.budget = units;
}

void Jobs::Submit(std::function<void()> job) {
  if (IJobRunner* runner = Current().get()) {
    runner->Submit(std::move(job));
  } else {
    job();
  }
}

std::unique_ptr<IJobRunner> MakeThreadJobRunner() {
  return std::make_unique<ThreadJobRunner>();
}

}  // namespace engine
