#pragma once
// velmora-server: the game's realtime database behind rules, over HTTP/1.1 (TLS where a certificate is
// configured). Stateless: every process finds the Redis primary by itself (through the sentinels when
// they are configured) and keeps nothing a second process would need.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/services/DatabaseAddress.h"
#include "engine/services/RealtimeDatabase.h"

namespace httplib {
class Server;
}

namespace velmora::server {

struct ServiceSettings {
  std::string listenHost = "127.0.0.1";
  int listenPort = 8080;                                 // 0: any free port
  engine::RedisAddress redis{"127.0.0.1", 6379, 0, ""};  // without sentinels
  std::vector<std::pair<std::string, int>> sentinels;    // host, port
  std::string masterName = "velmora";
  std::string tlsCert, tlsKey;   // both or neither
  bool behindTlsProxy = false;   // a plain listener off loopback is allowed only then
  std::string adminToken;        // secret; empty: adtype only through `admin set-adtype`
  int minReplicas = 0;           // a score write is acknowledged once this many replicas have it
  int waitMilliseconds = 1000;   // how long WAIT waits for them
  int threads = 1100;            // each follower of adtype holds one
  int claimsPerMinute = 10;      // new logins claimed per client address and minute
  double redisTimeout = 1.0;     // seconds per Redis command
  int leaderboardCacheMs = 100;  // how long the top rows are shared between askers (0: never)
  // Pages that may call the service from a browser, exactly as the browser sends them in Origin
  // ("https://play.example.org"); empty: no cross-origin caller is answered.
  std::vector<std::string> corsOrigins;
};

// Reads the settings from the command line (--listen HOST:PORT, --redis redis://HOST:PORT,
// --sentinels H:P,H:P, --master-name N, --tls-cert F, --tls-key F, --behind-tls-proxy, --min-replicas N,
// --wait-ms N, --threads N, --claims-per-minute N, --leaderboard-cache-ms N, --cors-origins O,O) over the
// environment (VELMORA_SERVER_LISTEN, ...); the Redis password and the admin token come from the environment
// only (VELMORA_SERVER_REDIS_PASSWORD, VELMORA_SERVER_ADMIN_TOKEN). False with the reason; `rest` gets the
// words that are not settings.
bool ReadServiceSettings(const std::vector<std::string>& args, ServiceSettings& out,
                         std::vector<std::string>& rest, std::string& error);

// The service's own connections to Redis: the primary found (again) through the sentinels.
class RedisPrimary;

class Service {
 public:
  explicit Service(ServiceSettings settings);
  ~Service();
  // Binds the listener; false with the reason (a plain listener off loopback is refused here).
  bool Bind(std::string& error);
  int Port() const { return port_; }
  std::string Url() const;
  // Serves until Stop (from another thread or a signal handler's thread).
  void Run();
  void Stop();

  // `velmora-server admin ...`: "set-adtype VALUE" and "reindex". Prints the result; the exit status.
  static int Admin(const ServiceSettings& settings, const std::vector<std::string>& words);

 private:
  void Routes();
  void FollowLoop();

  ServiceSettings settings_;
  std::unique_ptr<httplib::Server> http_;
  std::unique_ptr<RedisPrimary> primary_;
  int port_ = 0;

  // The top rows of the leaderboard by count, shared between askers for a moment; the own row and the
  // total are always read fresh.
  struct TopRows {
    std::chrono::steady_clock::time_point read;
    std::vector<engine::LeaderboardRow> rows;
  };
  std::mutex topMutex_;
  std::map<int, TopRows> top_;

  // The provider key as last seen, for the followers.
  std::mutex followMutex_;
  std::condition_variable followChanged_;
  std::string adtypeJson_ = "null";
  uint64_t adtypeVersion_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread follower_;
};

}  // namespace velmora::server
