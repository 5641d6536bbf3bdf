#pragma once
// What the game says to the online service and how it takes the answers, without the wire: the URLs,
// the token of a claimed login, the statuses, the retry after an outage, the record sent again, the
// event stream of "adtype". A transport (libcurl on worker threads, or the browser's fetch inside the
// frame) asks Next for one request at a time, performs it and hands the answer to Done; the database's
// main thread takes the outcomes in its Poll. Every member is safe to call from any thread.
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engine/Log.h"
#include "engine/services/DatabaseAddress.h"
#include "engine/services/DatabaseFrontEnd.h"
#include "engine/services/RealtimeDatabase.h"

namespace engine {

struct ServiceOptions {
  double connectTimeout = 2.0;  // seconds
  double requestTimeout = 5.0;  // a whole answer must arrive within this
  double retryMin = 0.25;
  double retryMax = 2.0;
};

// One HTTP request as the transport sends it. The token, when there is one, goes in the Authorization
// header, never in the URL; Content-Type: application/json goes with a body.
struct ServiceRequest {
  std::string method;  // "GET" or "PUT"
  std::string url;
  std::string body;
  std::string token;
  size_t limit = 0;  // the most the answer may carry, in bytes
};

struct ServiceAnswer {
  bool reached = false;  // an HTTP answer came (of any status)
  long status = 0;
  std::string body;
  std::string error;  // why it did not come: "timed out", "connection refused", ...
  bool tooLarge = false;
};

namespace service {

using worker::BoardDone;
using worker::LogLine;
using worker::ReadDone;
using worker::StateChange;
using worker::ValueSeen;
struct TokenIssued {
  std::string login;
  std::string token;
};
using Outcome = std::variant<ReadDone, BoardDone, ValueSeen, LogLine, StateChange, TokenIssued>;

}  // namespace service

class ServiceClient {
 public:
  ServiceClient(DatabaseAddress address, ServiceOptions options);

  const DatabaseAddress& Address() const { return address_; }
  const ServiceOptions& Options() const { return options_; }
  // Seconds on a steady clock: the times Next, Done and WakeAt take.
  static double Now();
  // Key rules aside, every byte but A-Z a-z 0-9 - . _ ~ as %XX.
  static std::string Escape(const std::string& text);

  // ---- the game's side ----
  void Read(uint64_t id, const DatabasePath& path);
  void Leaderboard(uint64_t id, int count, const std::string& ownLogin);
  // token: the one the caller knows for the record, or empty (then the client's own, if it has one).
  void Write(const DatabasePath& path, std::string json, std::string token);
  void FollowAdtype();
  std::vector<service::Outcome> TakeOutcomes();
  // ReadNow's answer: the outcome of read id taken out of the list, if it has come.
  bool TakeRead(uint64_t id, bool& ok, DataSnapshot& snapshot);

  // ---- the transport's side ----
  // The next request to send now, or false when there is none. Work that comes within the delay after a
  // failure is not sent: reads fail at once, writes wait for the next attempt.
  bool Next(double now, ServiceRequest& out);
  // The answer to the request Next gave last.
  void Done(const ServiceAnswer& answer, double now);
  // Whether work waits in the queue; when the next retry is due (0 when there is none).
  bool HasQueued();
  double RetryAt();

  // The event stream of "adtype", once somebody follows it.
  bool Following();
  std::string StreamUrl() const { return base_ + "/v1/events/adtype"; }
  // Raw bytes of a text/event-stream; false when the stream carries what no event of it may (end it).
  bool StreamBytes(const char* data, size_t size);
  // The data of one event, as the browser's EventSource gives it.
  void StreamEvent(const std::string& data);
  // The stream ended after running for `ranSeconds`: the delay before the next try (0.25 s, doubled up
  // to 2 s; back to the shortest after a stream that ran a while).
  double StreamEnded(double ranSeconds);

 private:
  struct ReadJob {
    uint64_t id;
    DatabasePath path;
  };
  struct WriteJob {
    DatabasePath path;
    std::string json;
    std::string token;
  };
  struct BoardJob {
    uint64_t id;
    int count;
    std::string own;
  };
  using Job = std::variant<ReadJob, WriteJob, BoardJob>;

  std::string DataUrl(const DatabasePath& path) const;
  ServiceRequest RequestFor(Job& job);
  void Post(service::Outcome outcome);
  void Warn(const std::string& text);
  void Failed(const std::string& reason, double now);
  void Reached(double now);
  bool Usable(const ServiceAnswer& answer, double now);
  void WriteAnswered(WriteJob& write, const ServiceAnswer& answer, double now);
  void TooLarge(const DatabasePath& path, const std::string& reason);

  const DatabaseAddress address_;
  const ServiceOptions options_;
  const std::string base_;

  std::mutex mutex_;
  std::deque<Job> jobs_;
  std::vector<service::Outcome> outcomes_;
  bool followAdtype_ = false;
  bool busy_ = false;  // a request is out
  Job current_;

  std::map<std::string, std::string> tokens_;
  std::map<DatabasePath, WriteJob> unsent_;
  std::set<std::string> oversized_;
  std::string pendingEvent_;
  double nextAttempt_ = 0;
  double lastFailure_ = 0;
  double delay_;
  double streamWait_;
  bool outage_ = false;
  bool announced_ = false;
  bool connected_ = false;
  bool everReached_ = false;
  bool warnedRefused_ = false;
  bool warnedBad_ = false;
};

}  // namespace engine
