#pragma once
// The main thread's half of a realtime database whose work happens elsewhere (a worker thread, the
// browser's network): the reads and leaderboard queries waiting for their answers, the listeners with
// the last value each was told, and the hand-off in Poll. Nothing completes in the frame it started;
// a listener is told a value once, and again only when it changes.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/Log.h"
#include "engine/services/RealtimeDatabase.h"

namespace engine {

// What a backend's worker reports to the main thread, which hands it to its front end in Poll.
namespace worker {
struct ReadDone {
  uint64_t id;
  bool ok;
  DataSnapshot snapshot;
};
struct BoardDone {
  uint64_t id;
  bool ok;
  Leaderboard board;
};
struct ValueSeen {
  DatabasePath path;
  DataSnapshot snapshot;
};
struct LogLine {
  LogLevel level;
  std::string text;
};
struct StateChange {
  bool connected;
};
}  // namespace worker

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

  // Takes one of the worker's reports above (an answer, a value seen, a log line, the connection's
  // state into `connected`); false for a report of the backend's own, left to it.
  template <class Outcome>
  bool Take(Outcome& outcome, bool& connected) {
    if (auto* done = std::get_if<worker::ReadDone>(&outcome)) {
      ReadDone(done->id, done->ok, std::move(done->snapshot));
    } else if (auto* board = std::get_if<worker::BoardDone>(&outcome)) {
      BoardDone(board->id, board->ok, std::move(board->board));
    } else if (auto* seen = std::get_if<worker::ValueSeen>(&outcome)) {
      ValueSeen(seen->path, seen->snapshot);
    } else if (auto* line = std::get_if<worker::LogLine>(&outcome)) {
      Debug::Write(line->level, line->text);
    } else if (auto* state = std::get_if<worker::StateChange>(&outcome)) {
      connected = state->connected;
    } else {
      return false;
    }
    return true;
  }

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
