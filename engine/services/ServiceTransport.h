#pragma once
// How a ServiceClient's requests reach the online service: natively libcurl on worker threads
// (ServiceCurlTransport.cpp), in the browser fetch and EventSource driven from the frame
// (ServiceFetchTransport.cpp). Either way the frame never waits on the network.
#include <memory>
#include <string>

namespace engine {

class ServiceClient;

class IServiceTransport {
 public:
  virtual ~IServiceTransport() = default;
  // Main thread: the client has new work (a request queued, "adtype" followed).
  virtual void Wake() = 0;
  // Main thread, at the start of every Poll: a transport without threads does its work here (takes the
  // answers that came, sends what the client has next); it never waits.
  virtual void Pump() = 0;
  // Whether the caller may block until an answer comes (ReadNow): not inside a browser page.
  virtual bool CanWait() const = 0;
};

// The transport of this build for client, or null with the reason (no HTTPS client in this build, or a
// JavaScript host without fetch and EventSource). The client outlives it.
std::unique_ptr<IServiceTransport> MakeServiceTransport(ServiceClient& client, std::string& error);

}  // namespace engine
