#pragma once
// The main thread's half of a realtime database whose work happens elsewhere (a worker thread, the
// browser's network): the reads and leaderboard queries waiting for their answers, the listeners with
// the last value each was told, and the hand-off in Poll. Nothing completes in the frame it started;
// a listener is told a value once, and again only when it changes.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/services/RealtimeDatabase.h"

namespace engine {

class DatabaseFrontEnd {
 public:
  // A read (or query) of id, started this frame.
  std::shared_ptr<DatabaseRead> AddRead(uint64_t id);
  std::shared_ptr<LeaderboardRead> AddBoard(uint64_t id);
  // The answer of a read; an id it does not know (ReadNow's, a read already answered) is left alone.
  void ReadDone(uint64_t id, bool ok, DataSnapshot snapshot);
  void BoardDone(uint64_t id, bool ok, Leaderboard board);

  // `first`: a read whose value the listener is told when it comes (for a backend that does not follow
  // that path), or null.
  ListenerId AddListener(const DatabasePath& path, ValueListener callback,
                         std::shared_ptr<DatabaseRead> first = nullptr);
  // False when id is not a listener; otherwise its path.
  bool RemoveListener(ListenerId id, DatabasePath* path = nullptr);
  // A value of path seen by the backend: every listener of that path has news.
  void ValueSeen(const DatabasePath& path, const DataSnapshot& snapshot);

  // Completes what is due and tells the listeners, on the main thread, once a frame. Callbacks may
  // start reads and add or remove listeners.
  void Deliver();

 private:
  struct PendingRead {
    std::shared_ptr<DatabaseRead> read;
    int frame = 0;
    bool done = false;
    bool ok = false;
    DataSnapshot snapshot;
  };
  struct PendingBoard {
    std::shared_ptr<LeaderboardRead> read;
    int frame = 0;
    bool done = false;
    bool ok = false;
    Leaderboard board;
  };
  struct Listener {
    ListenerId id = 0;
    DatabasePath path;
    ValueListener callback;
    int frame = 0;
    bool told = false;
    DataSnapshot last;
    bool hasNews = false;
    DataSnapshot news;
    std::shared_ptr<DatabaseRead> first;
  };
  std::unordered_map<uint64_t, PendingRead> reads_;
  std::unordered_map<uint64_t, PendingBoard> boards_;
  std::vector<Listener> listeners_;
};

}  // namespace engine
