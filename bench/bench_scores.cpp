// The score table with many records: opening the embedded tree at start (which must not read the
// table), reading the whole table as GetScoreDataAll does, the leaderboard query, and the whole table
// read from Redis. Each time should grow at most linearly with the record count (the leaderboard far
// less).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "engine/Time.h"
#include "engine/services/LocalRealtimeDatabase.h"
#include "engine/services/RedisRealtimeDatabase.h"
#include "services/UserData.h"
#include "tests/redis/RedisProcess.h"

namespace {

std::string RecordJson(int i) {
  return velmora::UserData("player" + std::to_string(i), (i * 7919) % 100000, (i * 31) % 500).ToJson();
}

// A tree file holding `count` records, made once per count and kept for the run.
std::string TreeWith(int count) {
  static std::map<int, std::string> files;
  static std::string folder;
  if (folder.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-scores-XXXXXX").string();
    folder = mkdtemp(pattern.data()) ? pattern : "/tmp";
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    });
  }
  auto it = files.find(count);
  if (it != files.end()) return it->second;
  const std::string path = folder + "/tree-" + std::to_string(count) + ".sqlite";
  std::string table = "{";
  for (int i = 0; i < count; ++i) {
    if (i > 0) table += ',';
    table += "\"player" + std::to_string(i) + "\":" + RecordJson(i);
  }
  table += "}";
  {
    engine::LocalRealtimeDatabase db(path);
    std::string error;
    db.Set({"scores"}, table, error);
    db.Set({"adtype"}, "\"tellix\"", error);
  }
  return files[count] = path;
}

// A whole table as one JSON text (what a file of the old layout held, or a remote-set of "scores").
void BM_ParseScoreTableText(benchmark::State& state) {
  std::string table = "{";
  for (int i = 0; i < state.range(0); ++i) {
    if (i > 0) table += ',';
    table += "\"player" + std::to_string(i) + "\":" + RecordJson(i);
  }
  table += "}";
  for (auto _ : state) {
    engine::Json value;
    std::string error;
    benchmark::DoNotOptimize(engine::RealtimeDatabase::ParseOutsideJson(table, value, error));
  }
}
BENCHMARK(BM_ParseScoreTableText)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Start-up: the tree opened as the game opens it.
void BM_EmbeddedTreeOpen(benchmark::State& state) {
  const std::string path = TreeWith(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    engine::LocalRealtimeDatabase db(path);
    benchmark::DoNotOptimize(db.IsOnDisk());
  }
}
BENCHMARK(BM_EmbeddedTreeOpen)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The whole table as GetScoreDataAll reads it: one read, every child checked into a record.
void BM_EmbeddedScoreTableLoad(benchmark::State& state) {
  engine::LocalRealtimeDatabase db(TreeWith(static_cast<int>(state.range(0))));
  size_t records = 0;
  for (auto _ : state) {
    engine::Time::Reset();
    auto read = db.Read({"scores"});
    engine::Time::Advance(engine::Time::kFixedStep);
    db.Poll();
    records = 0;
    for (const auto& [key, json] : read->Result().Children()) {
      velmora::UserData record;
      std::string error;
      records += velmora::UserData::FromJson(json, record, error) ? 1 : 0;
    }
  }
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_EmbeddedScoreTableLoad)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// What the Scores panel asks: the top ten and the player's own row from the middle of the table.
void BM_EmbeddedLeaderboard(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::LocalRealtimeDatabase db(TreeWith(count));
  const std::string own = "player" + std::to_string(count / 2);
  for (auto _ : state) benchmark::DoNotOptimize(db.QueryLeaderboard(10, own));
}
BENCHMARK(BM_EmbeddedLeaderboard)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The whole table read from a Redis server of the benchmark's own (skipped without redis-server).
void BM_RedisScoreTableLoad(benchmark::State& state) {
  velmora::redistest::OwnServer server;
  if (!server.Available() || !server.Start()) {
    state.SkipWithError("redis-server is not installed");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  {
    velmora::redistest::Outside outside(server.Port(), 0);
    for (int first = 0; first < count; first += 1000) {
      std::vector<std::string> words = {"HSET", "scores"};
      for (int i = first; i < std::min(count, first + 1000); ++i) {
        words.push_back("player" + std::to_string(i));
        words.push_back(RecordJson(i));
      }
      outside.Command(words);
    }
  }
  engine::RedisAddress address;
  address.host = "127.0.0.1";
  address.port = server.Port();
  engine::RedisRealtimeDatabase db(address);
  size_t records = 0;
  for (auto _ : state) {
    engine::DataSnapshot snapshot;
    std::string error;
    db.ReadNow({"scores"}, 60, snapshot, error);
    records = snapshot.Children().size();
  }
  state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_RedisScoreTableLoad)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
