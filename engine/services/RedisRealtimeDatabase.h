#pragma once
// The realtime database on a Redis server. The tree maps onto Redis plainly: a top-level key whose value
// is an object is a hash with one field per child (its JSON as the field's value), any other top-level
// value is a string key holding its JSON; "scores" is a hash of records keyed by login. A stored text
// that is not JSON is taken as a text, so a value set by hand ("SET adtype second") reads as "second".
//
// Followed values are refreshed from keyspace notifications ("__keyspace@<db>__:<key>", which need
// notify-keyspace-events with K and $ on the server) on a second connection, and again after every
// reconnect. All network work runs on a worker thread; the main thread only queues work and, in Poll,
// takes the results. An unreachable or silent server costs a frame nothing: reads fail (on a later
// frame), writes are dropped, one warning goes to the log, and the worker keeps trying to reconnect.
#include <memory>
#include <string>

#include "engine/services/DatabaseAddress.h"
#include "engine/services/RealtimeDatabase.h"

namespace engine {

// Null (with an error in the log) when the game was built without the Redis client. An address that is
// not on loopback is warned about once: a direct Redis connection is for a trusted network only.
std::unique_ptr<IRealtimeDatabase> OpenRedisDatabase(const RedisAddress& address);

class RedisRealtimeDatabase : public IRealtimeDatabase {
 public:
  struct Options {
    double connectTimeout = 1.0;  // seconds
    double commandTimeout = 1.0;  // a server that does not answer within this counts as gone
    double retryMin = 0.25;       // first reconnect delay, doubled up to retryMax
    double retryMax = 2.0;
  };

  RedisRealtimeDatabase(RedisAddress address, Options options);
  explicit RedisRealtimeDatabase(RedisAddress address)
      : RedisRealtimeDatabase(std::move(address), Options()) {}
  ~RedisRealtimeDatabase() override;

  std::shared_ptr<DatabaseRead> Read(const DatabasePath& path) override;
  void SetRawJson(const DatabasePath& path, const std::string& json) override;
  ListenerId AddValueListener(const DatabasePath& path, ValueListener listener) override;
  void RemoveValueListener(ListenerId id) override;
  std::shared_ptr<LeaderboardRead> ReadLeaderboard(int count, const std::string& ownLogin) override;
  // This client keeps no copy of the tree on the device, so there is nothing to switch.
  void SetPersistenceEnabled(bool) override {}
  // Waits on the worker's answer (a reconnect included) up to the timeout.
  bool ReadNow(const DatabasePath& path, double timeoutSeconds, DataSnapshot& out,
               std::string& error) override;
  void Poll() override;

  // As last reported by the worker to Poll.
  bool IsConnected() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
