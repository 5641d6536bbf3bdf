#pragma once
// The realtime database through the online service (velmora-server) over HTTPS, with the certificate
// checked; plain http:// only to a loopback host. The service holds the database and the rules: anyone
// reads "adtype" and "scores"; the first write of a free login claims it and is answered with a token,
// which this client keeps in the preferences store under "loginToken" beside "login" and shows on every
// later write of that record (in the Authorization header, never in a URL or the log).
//
// The logic is ServiceClient's, the wire a transport's: libcurl on worker threads natively, fetch and
// EventSource in the browser. Either way the frame never waits: reads fail on a later frame while the
// service is gone, one warning says so, and the client keeps trying (0.25 s, doubling up to 2 s). A
// record the service did not acknowledge (unreachable, 5xx) is sent again once it is back; a write
// refused for its token (401/403) gives one warning and the game plays on. "adtype" is followed through
// the service's event stream.
#include <memory>
#include <string>

#include "engine/services/DatabaseAddress.h"
#include "engine/services/RealtimeDatabase.h"
#include "engine/services/ServiceClient.h"

namespace engine {

class IServiceTransport;

// Null (with an error in the log) when this build has no way to speak HTTP(S) to the service.
std::unique_ptr<IRealtimeDatabase> OpenServiceDatabase(const DatabaseAddress& address);

class ServiceRealtimeDatabase : public IRealtimeDatabase {
 public:
  using Options = ServiceOptions;
  static constexpr const char* kTokenKey = "loginToken";
  // The game's login, read to know whose token is kept (the game's keys: core/PrefKeys.h).
  static constexpr const char* kLoginKey = "login";

  // Without a transport for this build the database answers every read with a failure.
  ServiceRealtimeDatabase(DatabaseAddress address, Options options);
  explicit ServiceRealtimeDatabase(DatabaseAddress address)
      : ServiceRealtimeDatabase(std::move(address), Options()) {}
  ~ServiceRealtimeDatabase() override;

  std::shared_ptr<DatabaseRead> Read(const DatabasePath& path) override;
  void SetRawJson(const DatabasePath& path, const std::string& json) override;
  ListenerId AddValueListener(const DatabasePath& path, ValueListener listener) override;
  void RemoveValueListener(ListenerId id) override;
  std::shared_ptr<LeaderboardRead> ReadLeaderboard(int count, const std::string& ownLogin) override;
  void SetPersistenceEnabled(bool) override {}
  // Waits on the worker's answer up to the timeout (the simulator's remote-get); refused with the
  // reason in a browser page, which cannot wait.
  bool ReadNow(const DatabasePath& path, double timeoutSeconds, DataSnapshot& out,
               std::string& error) override;
  void Poll() override;

  // As last reported by the client to Poll.
  bool IsConnected() const;
  // False with the reason when this build has no transport (then nothing reaches the service).
  bool HasTransport(std::string* error = nullptr) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
