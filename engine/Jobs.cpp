#include "engine/Jobs.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/RuntimeParts.h"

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
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stop_ = false;
  std::thread worker_;
};

}  // namespace

void Jobs::Use(std::unique_ptr<IJobRunner> runner) {
  Current() = std::move(runner);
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
