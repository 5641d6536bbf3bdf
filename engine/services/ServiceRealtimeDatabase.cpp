/*
 * Carries the game's database calls to the online service: each request is queued on a
 * ServiceClient, the transport is woken to send it, and the answer comes back as an outcome. Reads
 * and leaderboards take their ids from one counter, and the id pairs an outcome with the object
 * the caller already holds in the front end. Poll takes the outcomes and then lets the front end
 * deliver them, so results reach callers only while Poll keeps being called. ReadNow goes around
 * the front end and waits on the client itself.
 */
#include "engine/services/ServiceRealtimeDatabase.h"

#include <chrono>
#include <map>
#include <thread>

#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/services/DatabaseFrontEnd.h"
#include "engine/services/ServiceTransport.h"

namespace engine {

using namespace service;

struct ServiceRealtimeDatabase::Impl {
  Impl(DatabaseAddress address, Options options) : client(std::move(address), options) {
    // Made in the body, not the initialiser list, because transportError is declared after
    // transport and must already exist to receive the reason.
    transport = MakeServiceTransport(client, transportError);
  }
  // The transport goes first: its threads use the client.
  ~Impl() { transport.reset(); }

  void Wake() {
    if (transport) transport->Wake();
  }

  ServiceClient client;
  std::unique_ptr<IServiceTransport> transport;
  std::string transportError;
  DatabaseFrontEnd front;
  uint64_t nextId = 0;
  // Tokens issued during this run, by login. SetRawJson looks here before it turns to the
  // preferences, which hold the token of one login only.
  std::map<std::string, std::string> knownTokens;
  bool connectedSeen = false;
};

std::unique_ptr<IRealtimeDatabase> OpenServiceDatabase(const DatabaseAddress& address) {
  auto database = std::make_unique<ServiceRealtimeDatabase>(address);
  std::string error;
  // The transport is made by the constructor, so the database has to exist before this can be
  // asked; on failure it is simply dropped.
  if (!database->HasTransport(&error)) {
    Debug::LogError("Realtime database: " + error + "; " + address.Url() +
                    " is not used and the embedded database is");
    return nullptr;
  }
  return database;
}

ServiceRealtimeDatabase::ServiceRealtimeDatabase(DatabaseAddress address, Options options)
    : impl_(std::make_unique<Impl>(std::move(address), options)) {}

ServiceRealtimeDatabase::~ServiceRealtimeDatabase() = default;

bool ServiceRealtimeDatabase::IsConnected() const {
  return impl_->connectedSeen;
}

bool ServiceRealtimeDatabase::HasTransport(std::string* error) const {
  if (error) *error = impl_->transportError;
  return impl_->transport != nullptr;
}

std::shared_ptr<DatabaseRead> ServiceRealtimeDatabase::Read(const DatabasePath& path) {
  const uint64_t id = ++impl_->nextId;
  // Registered before the request is queued, so the id is already known to the front end when its
  // outcome arrives.
  std::shared_ptr<DatabaseRead> read = impl_->front.AddRead(id);
  if (!RealtimeDatabase::IsValidPath(path) || path.empty() || !impl_->transport) {
    impl_->front.ReadDone(id, false, {});  // fails on the next frame, as every read does
  } else {
    impl_->client.Read(id, path);
    impl_->Wake();
  }
  return read;
}

bool ServiceRealtimeDatabase::ReadNow(const DatabasePath& path, double timeoutSeconds, DataSnapshot& out,
                                      std::string& error) {
  if (path.empty() || !RealtimeDatabase::IsValidPath(path)) {
    error = "the service reads adtype and scores, not \"" + RealtimeDatabase::PathText(path) + "\"";
    return false;
  }
  if (!impl_->transport) {
    error = impl_->transportError;
    return false;
  }
  if (!impl_->transport->CanWait()) {
    error = "a browser page cannot wait for the online service; its reads are answered on a later frame";
    return false;
  }
  // An id the front end does not know: it leaves the answer alone if it comes after the wait. Earlier
  // writes are queued before it, so a read after a write sees it.
  const uint64_t id = ++impl_->nextId;
  impl_->client.Read(id, path);
  impl_->Wake();
  // The cast is needed because the clock counts in whole ticks while the timeout is a fractional
  // number of seconds.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                             std::chrono::duration<double>(timeoutSeconds));
  // The answer is looked for before the deadline is checked, so even a timeout of 0 gets one try.
  // With 0.005 s there are at most four, since each sleep lasts 2 ms or more.
  while (true) {
    bool ok = false;
    if (impl_->client.TakeRead(id, ok, out)) {
      if (!ok) error = "the service cannot be reached or refused the read";
      return ok;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  error = "the service did not answer in time";
  return false;
}

std::shared_ptr<LeaderboardRead> ServiceRealtimeDatabase::ReadLeaderboard(int count,
                                                                          const std::string& ownLogin) {
  const uint64_t id = ++impl_->nextId;
  std::shared_ptr<LeaderboardRead> read = impl_->front.AddBoard(id);
  if (!impl_->transport) {
    impl_->front.BoardDone(id, false, {});
  } else {
    impl_->client.Leaderboard(id, count, ownLogin);
    impl_->Wake();
  }
  return read;
}

void ServiceRealtimeDatabase::SetRawJson(const DatabasePath& path, const std::string& json) {
  Json value;
  std::string error;
  if (!RealtimeDatabase::IsValidPath(path) || path.empty()) {
    Debug::LogError("Realtime database: \"" + RealtimeDatabase::PathText(path) +
                    "\" is not a usable path; nothing written");
    return;
  }
  if (!RealtimeDatabase::ParseOutsideJson(json, value, error)) {
    Debug::LogError("Realtime database: nothing written: " + error);
    return;
  }
  if (!impl_->transport) return;
  std::string token;
  // Only a whole record carries a token: scores/ann does, while scores alone or scores/ann/x is
  // sent with an empty one.
  if (path.size() == 2 && path[0] == "scores") {
    auto it = impl_->knownTokens.find(path[1]);
    if (it != impl_->knownTokens.end()) {
      token = it->second;
    } else if (PlayerPrefs::GetString(kLoginKey) == path[1]) {
      // The kept token belongs to the kept login, so it is not shown for another player's record.
      token = PlayerPrefs::GetString(kTokenKey);
    }
  }
  impl_->client.Write(path, ToCompactJson(value), std::move(token));
  impl_->Wake();
}

ListenerId ServiceRealtimeDatabase::AddValueListener(const DatabasePath& path, ValueListener listener) {
  if (path == DatabasePath{"adtype"}) {
    const ListenerId id = impl_->front.AddListener(path, std::move(listener));
    if (impl_->transport) {
      impl_->client.FollowAdtype();
      impl_->Wake();
    }
    return id;
  }
  // The service streams only adtype; others are told their value once.
  return impl_->front.AddListener(path, std::move(listener), Read(path));
}

void ServiceRealtimeDatabase::RemoveValueListener(ListenerId id) {
  impl_->front.RemoveListener(id);
}

void ServiceRealtimeDatabase::Poll() {
  // Pumped before the outcomes are taken, so answers that a threadless transport picks up here are
  // handled in this same call.
  if (impl_->transport) impl_->transport->Pump();
  for (Outcome& outcome : impl_->client.TakeOutcomes()) {
    // True means the front end has dealt with the outcome; of the rest, only issued tokens matter
    // here.
    if (impl_->front.Take(outcome, impl_->connectedSeen)) continue;
    if (auto* issued = std::get_if<TokenIssued>(&outcome)) {
      impl_->knownTokens[issued->login] = issued->token;
      // Kept beside the login it belongs to, so the next launch can write the record too.
      if (PlayerPrefs::GetString(kLoginKey) == issued->login)
        PlayerPrefs::SetString(kTokenKey, issued->token);
    }
  }
  // Nothing completes in the frame it started; callbacks may start reads and add listeners.
  impl_->front.Deliver();
}

}  // namespace engine
