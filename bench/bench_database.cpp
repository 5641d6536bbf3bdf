// The realtime database on Redis, as the game meets it: the worst frame while the server is out of
// reach or hangs (a frame must never wait for the network), and a score write seen back on the server.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "engine/Runtime.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/services/RedisRealtimeDatabase.h"
#include "services/OnlineDataCore.h"
#include "tests/redis/RedisProcess.h"

namespace {

using Clock = std::chrono::steady_clock;
using velmora::OnlineDataCore;

class Host : public engine::Component {};

struct Game {
  explicit Game(int port) {
    engine::RedisAddress address;
    address.host = "127.0.0.1";
    address.port = port;
    engine::RealtimeDatabase::Use(std::make_unique<engine::RedisRealtimeDatabase>(address));
    scene = std::make_unique<engine::Scene>();
    core = scene->CreateObject("GameManagers")->AddComponent<OnlineDataCore>();
    host = scene->CreateObject("Host")->AddComponent<Host>();
  }
  ~Game() { scene.reset(); }     // before the database it talks to
  engine::RuntimeScope runtime;  // a fresh clock and database for each run
  std::unique_ptr<engine::Scene> scene;
  OnlineDataCore* core = nullptr;
  Host* host = nullptr;
};

// 600 frames, 4 ms of real time apart so the worker's timeouts and reconnects fall among them, with a
// login look-up and a score write every tenth frame; the worst frame's wall time is what matters.
void RunFrames(benchmark::State& state, int port) {
  double worst = 0;
  for (auto _ : state) {
    Game game(port);
    for (int frame = 0; frame < 600; ++frame) {
      const auto start = Clock::now();
      if (frame % 10 == 0) {
        game.core->SetScore("sam", frame, 1);
        game.host->StartRoutine(game.core->isLoginHave("sam", [](bool) {}));
      }
      game.scene->Frame(engine::Time::kFixedStep);
      worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      state.PauseTiming();
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
      state.ResumeTiming();
    }
  }
  state.counters["worst_frame_ms"] = worst;
}

void BM_FramesWhileTheServerIsUnreachable(benchmark::State& state) {
  RunFrames(state, velmora::test::FreePort());  // nothing listens there
}
BENCHMARK(BM_FramesWhileTheServerIsUnreachable)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FramesWhileTheServerNeverAnswers(benchmark::State& state) {
  const int silent = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(silent, 16) != 0) {
    state.SkipWithError("cannot listen on loopback");
    return;
  }
  getsockname(silent, reinterpret_cast<sockaddr*>(&address), &size);
  RunFrames(state, ntohs(address.sin_port));  // connects, then waits forever for an answer
  close(silent);
}
BENCHMARK(BM_FramesWhileTheServerNeverAnswers)->Unit(benchmark::kMillisecond)->Iterations(1);

// SetScore, then frames until a read of the record shows the new steps.
void BM_SetScoreRoundTrip(benchmark::State& state) {
  velmora::redistest::OwnServer server;
  if (!server.Available() || !server.Start()) {
    state.SkipWithError("redis-server is not installed or did not start");
    return;
  }
  Game game(server.Port());
  int steps = 0;
  for (auto _ : state) {
    ++steps;
    game.core->SetScore("sam", steps, 1);
    bool seen = false;
    while (!seen) {
      auto read = engine::RealtimeDatabase::RootReference()
                      .Child("scores")
                      .Child("sam")
                      .Child("steps")
                      .GetValueAsync();
      while (!read->IsCompleted()) game.scene->Frame(engine::Time::kFixedStep);
      seen = !read->IsFaulted() && read->Result().Value() == steps;
    }
  }
}
BENCHMARK(BM_SetScoreRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
