// velmora-server: the online database of the game behind rules. `velmora-server --help` lists the
// settings; `velmora-server admin set-adtype VALUE` sets the provider key every game follows.
#include <signal.h>

#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "server/Service.h"

namespace {

// Points at the service on main's stack; set once Bind has succeeded and before the waiter thread
// that reads it starts.
velmora::server::Service* running = nullptr;

const char* kUsage =
    "usage: velmora-server [--listen HOST:PORT] [--redis redis://HOST:PORT | --sentinels H:P,H:P "
    "[--master-name NAME]]\n"
    "                      [--tls-cert FILE --tls-key FILE | --behind-tls-proxy] [--min-replicas N]\n"
    "                      [--wait-ms N] [--threads N] [--claims-per-minute N]\n"
    "                      [--leaderboard-cache-ms N] [--cors-origins ORIGIN,ORIGIN] [--port-file FILE]\n"
    "       velmora-server [same settings] admin set-adtype VALUE | admin reindex\n"
    "Each setting also comes from VELMORA_SERVER_<NAME> (VELMORA_SERVER_LISTEN, ...); the Redis password\n"
    "and the admin token only from VELMORA_SERVER_REDIS_PASSWORD and VELMORA_SERVER_ADMIN_TOKEN.\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string portFile;
  // Takes out the first --port-file and its value, so the settings reader never gets them:
  // "--port-file p admin reindex" leaves "admin reindex". A --port-file at the very end has no
  // value and stays in args.
  for (size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == "--port-file") {
      portFile = args[i + 1];
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      break;
    }
  }
  velmora::server::ServiceSettings settings;
  std::vector<std::string> rest;
  std::string error;
  if (!velmora::server::ReadServiceSettings(args, settings, rest, error)) {
    std::cerr << "velmora-server: " << error << "\n" << kUsage;
    return 2;
  }
  // Admin commands end here with their own exit status, before any signal is blocked or a listener
  // bound.
  if (!rest.empty() && rest[0] == "admin")
    return velmora::server::Service::Admin(settings, std::vector<std::string>(rest.begin() + 1, rest.end()));
  if (!rest.empty()) {
    std::cerr << (rest[0] == "--help" ? ""
                                      : "velmora-server: unknown argument '" + rest[0].substr(0, 64) + "'\n")
              << kUsage;
    return rest[0] == "--help" ? 0 : 2;
  }
  // Writing to a connection the client has closed then fails with EPIPE instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);
  // SIGINT and SIGTERM stop the service in order; a thread of its own waits for them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // Threads inherit this mask, so it must be set before the service or the waiter can start one;
  // an unblocked thread would take the signal's default action and end the process.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  velmora::server::Service service(settings);
  if (!service.Bind(error)) {
    std::cerr << "velmora-server: " << error << "\n";
    return 1;
  }
  running = &service;
  // sigwait also picks up a signal left pending since the block. Stop runs on an ordinary thread,
  // free of the limits on signal handlers.
  std::thread waiter([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    running->Stop();
  });
  waiter.detach();
  // Written after Bind, when the port is known even if 0 was asked for. Closing flushes the
  // temporary file, and the rename shows readers the whole number or no new file.
  if (!portFile.empty()) {
    std::ofstream out(portFile + ".tmp");
    out << service.Port() << "\n";
    out.close();
    std::rename((portFile + ".tmp").c_str(), portFile.c_str());
  }
  std::cout << "velmora-server listening on " << service.Url() << std::endl;
  service.Run();
  return 0;
}
