#include "engine/services/DatabaseFrontEnd.h"

#include <algorithm>

#include "engine/Time.h"

namespace engine {

std::shared_ptr<DatabaseRead> DatabaseFrontEnd::AddRead(uint64_t id) {
  PendingRead pending;
  pending.read = std::make_shared<DatabaseRead>();
  pending.frame = Time::frameCount();
  auto read = pending.read;
  reads_[id] = std::move(pending);
  return read;
}

std::shared_ptr<LeaderboardRead> DatabaseFrontEnd::AddBoard(uint64_t id) {
  PendingBoard pending;
  pending.read = std::make_shared<LeaderboardRead>();
  pending.frame = Time::frameCount();
  auto read = pending.read;
  boards_[id] = std::move(pending);
  return read;
}

void DatabaseFrontEnd::ReadDone(uint64_t id, bool ok, DataSnapshot snapshot) {
  auto it = reads_.find(id);
  if (it == reads_.end() || it->second.done) return;
  it->second.done = true;
  it->second.ok = ok;
  it->second.snapshot = std::move(snapshot);
}

void DatabaseFrontEnd::BoardDone(uint64_t id, bool ok, Leaderboard board) {
  auto it = boards_.find(id);
  if (it == boards_.end() || it->second.done) return;
  it->second.done = true;
  it->second.ok = ok;
  it->second.board = std::move(board);
}

ListenerId DatabaseFrontEnd::AddListener(const DatabasePath& path, ValueListener callback,
                                         std::shared_ptr<DatabaseRead> first) {
  static ListenerId serial = 0;
  Listener entry;
  entry.id = ++serial;
  entry.path = path;
  entry.callback = std::move(callback);
  entry.frame = Time::frameCount();
  entry.first = std::move(first);
  listeners_.push_back(std::move(entry));
  return listeners_.back().id;
}

bool DatabaseFrontEnd::RemoveListener(ListenerId id, DatabasePath* path) {
  auto it =
      std::find_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; });
  if (it == listeners_.end()) return false;
  if (path) *path = it->path;
  listeners_.erase(it);
  return true;
}

void DatabaseFrontEnd::ValueSeen(const DatabasePath& path, const DataSnapshot& snapshot) {
  for (Listener& listener : listeners_) {
    if (listener.path != path) continue;
    listener.hasNews = true;
    listener.news = snapshot;
  }
}

void DatabaseFrontEnd::Deliver() {
  const int now = Time::frameCount();
  std::vector<PendingRead> due;
  for (auto it = reads_.begin(); it != reads_.end();) {
    if (it->second.done && it->second.frame < now) {
      due.push_back(std::move(it->second));
      it = reads_.erase(it);
    } else {
      ++it;
    }
  }
  for (PendingRead& pending : due) {
    if (pending.ok) {
      pending.read->Complete(std::move(pending.snapshot));
    } else {
      pending.read->Fail();
    }
  }
  std::vector<PendingBoard> boardsDue;
  for (auto it = boards_.begin(); it != boards_.end();) {
    if (it->second.done && it->second.frame < now) {
      boardsDue.push_back(std::move(it->second));
      it = boards_.erase(it);
    } else {
      ++it;
    }
  }
  for (PendingBoard& pending : boardsDue) {
    if (pending.ok) {
      pending.read->Complete(std::move(pending.board));
    } else {
      pending.read->Fail();
    }
  }
  for (Listener& listener : listeners_) {
    if (listener.first && listener.first->IsCompleted()) {
      if (!listener.first->IsFaulted()) {
        listener.hasNews = true;
        listener.news = listener.first->Result();
      }
      listener.first.reset();
    }
  }
  std::vector<ListenerId> ids;
  for (const Listener& listener : listeners_) {
    if (listener.hasNews && listener.frame < now) ids.push_back(listener.id);
  }
  for (ListenerId id : ids) {
    auto it =
        std::find_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; });
    if (it == listeners_.end()) continue;
    it->hasNews = false;
    if (it->told && it->news == it->last) continue;
    it->told = true;
    it->last = it->news;
    ValueListener callback = it->callback;
    DataSnapshot snapshot = it->last;
    callback(snapshot);
  }
}

}  // namespace engine
