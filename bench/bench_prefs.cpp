/*
 * Times single operations of the preferences store, on a file and in memory, so that the two can
 * be compared. The file benchmarks make their TempFileStore before the loop, which keeps opening
 * and removing it out of the time. The writes count a value up, so each set differs from the one
 * before.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/PreferencesStore.h"
#include "engine/Prefs.h"

namespace {

// A file store in its own temporary folder, removed with it.
class TempFileStore {
 public:
  TempFileStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-bench-prefs-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern, so dir_ takes the text only after it succeeds. On
    // failure dir_ stays empty and the destructor removes nothing.
    if (mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    store_ = engine::PreferencesStore::Open(dir_.empty() ? std::string() : dir_ + "/prefs.db");
  }
  ~TempFileStore() {
    // The store must be gone before its folder is deleted. The error code keeps a failed removal
    // from throwing out of the destructor.
    store_.reset();
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  engine::PreferencesStore& Store() { return *store_; }

 private:
  std::string dir_;
  std::unique_ptr<engine::PreferencesStore> store_;
};

// One committed set: what a level completion costs per key.
void BM_PrefsSetIntFile(benchmark::State& state) {
  TempFileStore file;
  if (file.Store().IsInMemory()) {
    state.SkipWithError("no temporary folder for the file store");
    return;
  }
  int value = 0;
  for (auto _ : state) file.Store().SetInt("currentLVL", ++value);
}
BENCHMARK(BM_PrefsSetIntFile);

void BM_PrefsSetIntMemory(benchmark::State& state) {
  auto store = engine::PreferencesStore::InMemory();
  int value = 0;
  for (auto _ : state) store->SetInt("currentLVL", ++value);
}
BENCHMARK(BM_PrefsSetIntMemory);

void BM_PrefsGetIntFile(benchmark::State& state) {
  TempFileStore file;
  file.Store().SetInt("currentLVL", 7);
  for (auto _ : state) benchmark::DoNotOptimize(file.Store().GetInt("currentLVL", 1));
}
BENCHMARK(BM_PrefsGetIntFile);

void BM_PrefsGetIntAbsent(benchmark::State& state) {
  TempFileStore file;
  // Nothing here sets this key, so the lookup finds no value and the default -1 is the answer.
  for (auto _ : state) benchmark::DoNotOptimize(file.Store().GetInt("pasedLVL99", -1));
}
BENCHMARK(BM_PrefsGetIntAbsent);

// Save after a set: the checkpoint with its fsyncs, the price of forcing to disk.
void BM_PrefsSetAndSaveFile(benchmark::State& state) {
  TempFileStore file;
  int value = 0;
  for (auto _ : state) {
    file.Store().SetInt("currentLVL", ++value);
    file.Store().Save();
  }
}
BENCHMARK(BM_PrefsSetAndSaveFile);

}  // namespace
