// The online service's load generator: loopback only, bounded in time and count. `bench/server-load.sh`
// runs it against a stack it starts; see docs/SERVER.md for the method and the figures.
//   velmora_server_load load-records REDIS-PORT COUNT CLAIMED
//   velmora_server_load leaderboard SERVICE-PORT THREADS SECONDS COUNT
//   velmora_server_load writes SERVICE-PORT THREADS SECONDS CLAIMED
//   velmora_server_load followers SERVICE-PORT REDIS-PORT FOLLOWERS SERVICE-PID
#include <hiredis/hiredis.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/Json.h"
#include "engine/services/RedisTree.h"

namespace {

using Clock = std::chrono::steady_clock;

// Pads the index to at least seven digits, so 42 gives "player0000042". The loader and the drivers
// derive a login from its index alone, so a changed format no longer matches records already
// loaded.
std::string Login(long i) {
  char text[32];
  std::snprintf(text, sizeof text, "player%07ld", i);
  return text;
}

// The bench knows every claimed login's token by construction; the service only ever sees its hash.
std::string Token(long i) {
  return "bench-token-" + Login(i);
}

// Two lower-case digits per byte, high half first: byte 0xA7 becomes "a7", and the whole digest 64
// characters.
std::string Sha256Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    out += digits[digest[i] >> 4];
    out += digits[digest[i] & 15];
  }
  return out;
}

std::string Record(long i, long steps, long level) {
  return engine::ToCompactJson(engine::Json{{"userName", Login(i)}, {"steps", steps}, {"passedLVLs", level}});
}

// Fills Redis directly, without going through the service. Logins 0 to count - 1 get a record and
// a rank entry; those below claimed also get a token hash, which the writes run needs.
int LoadRecords(int port, long count, long claimed) {
  engine::RedisAddress address{"127.0.0.1", port, 0, ""};
  std::string error;
  engine::RedisLink::Timeouts timeouts;
  timeouts.command = 60;
  auto link = engine::RedisLink::Open(address, timeouts, error);
  if (!link) {
    std::fprintf(stderr, "load-records: %s\n", error.c_str());
    return 1;
  }
  const auto start = Clock::now();
  // The fixed seed makes the same count produce the same records on every run.
  std::mt19937 random(1);
  std::vector<std::vector<std::string>> batch;
  for (long i = 0; i < count; ++i) {
    // Levels run from 0 to 500, and steps grow with them: level 3 gives 60 to 459 steps.
    const long level = random() % 501;
    const long steps = level * 20 + random() % 400;
    batch.push_back({"HSET", "scores", Login(i), Record(i, steps, level)});
    // The rank entry is computed from the same level and steps as the record, so the index agrees
    // with the hash. The integer cast keeps to_string from appending decimals.
    batch.push_back({"ZADD", "rank$scores",
                     std::to_string(static_cast<long long>(engine::redis_tree::RankScore(level, steps))),
                     Login(i)});
    if (i < claimed) batch.push_back({"SET", "claim$scores$" + Login(i), Sha256Hex(Token(i))});
    // Tested once per record, after its two or three commands, so a record is never split between
    // batches and a batch can run slightly past 20000. The second condition flushes the remainder
    // with the last record.
    if (batch.size() >= 20000 || i + 1 == count) {
      link->Pipeline(batch);
      batch.clear();
    }
  }
  std::printf("loaded %ld records (%ld claimed) in %.1f s\n", count, claimed,
              std::chrono::duration<double>(Clock::now() - start).count());
  return 0;
}

struct Figures {
  long requests = 0;
  long failures = 0;
  std::vector<double> latencies;  // ms
};

// Sorts the latencies in place, then picks the one at index q times the count, rounded down: with
// 5 samples p50 reads index 2 and p99 index 4. Without samples both print as 0.
void Report(const char* what, Figures& all, double seconds) {
  std::sort(all.latencies.begin(), all.latencies.end());
  auto at = [&](double q) {
    return all.latencies.empty() ? 0.0
                                 : all.latencies[std::min(all.latencies.size() - 1,
                                                          static_cast<size_t>(q * all.latencies.size()))];
  };
  std::printf("%s: %ld requests in %.1f s = %.0f/s, p50 %.2f ms, p99 %.2f ms, %ld failed\n", what,
              all.requests, seconds, all.requests / seconds, at(0.5), at(0.99), all.failures);
}

// Runs a closed loop: each thread sends its next request only after the previous one returns. The
// callable gets the thread's client, generator, thread number and request number, and returns
// whether the request succeeded. Failures show in the printed line, not in the return value.
template <typename Request>
int Drive(const char* what, int port, int threads, double seconds, Request request) {
  // Sized before the threads start and not resized, so each worker can hold a reference to its own
  // slot and write without a lock.
  std::vector<Figures> figures(threads);
  std::vector<std::thread> workers;
  const auto end =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  const auto start = Clock::now();
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&, t] {
      // One client per thread with keep-alive, so the connection can be reused and its set-up
      // doesn't weigh on every latency.
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(5, 0);
      // A different seed per thread keeps the threads from asking for the same logins in step.
      std::mt19937 random(t + 1);
      Figures& f = figures[t];
      // Bounded in count too: a fast machine does not run away with the disk or the memory.
      for (long n = 0; n < 2000000 && Clock::now() < end; ++n) {
        // The time covers the whole callable, including building the request, and failed requests
        // count in the latencies too.
        const auto begin = Clock::now();
        const bool ok = request(client, random, t, n);
        f.latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
        ++f.requests;
        f.failures += !ok;
      }
    });
  }
  // The slots may be merged only after the joins. The elapsed time is taken here as well, because
  // requests begun just before the deadline finish after it.
  for (auto& w : workers) w.join();
  const double took = std::chrono::duration<double>(Clock::now() - start).count();
  Figures all;
  for (Figures& f : figures) {
    all.requests += f.requests;
    all.failures += f.failures;
    all.latencies.insert(all.latencies.end(), f.latencies.begin(), f.latencies.end());
  }
  Report(what, all, took);
  return 0;
}

// Resident memory in kB from a line such as "VmRSS:   2048 kB", where atol skips the blanks and
// stops at the unit. Gives -1 if the process or the line isn't found.
long RssKb(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// Holds count event streams open at once, waits until each has had its first event, then changes
// the key in Redis and times how long the last follower takes to see it.
int Followers(int port, int redisPort, int count, int servicePid) {
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  // Every follower takes a descriptor, so the soft limit is raised to the hard one before
  // connecting.
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  std::vector<int> sockets;
  const std::string request = "GET /v1/events/adtype HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  for (int i = 0; i < count; ++i) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // MSG_NOSIGNAL turns a connection closed by the peer into a failed send instead of a signal
    // that ends the process.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
      std::fprintf(stderr, "followers: connection %d failed\n", i);
      return 1;
    }
    sockets.push_back(fd);
  }
  // Everyone's first event, then the change.
  auto waitFor = [&](const std::string& needle, double limit) {
    // Text is gathered per socket, so a needle split between two reads is still found. It starts
    // empty on each call, so the second wait doesn't match text from the first.
    std::vector<std::string> seen(sockets.size());
    std::vector<bool> done(sockets.size(), false);
    size_t left = sockets.size();
    const auto start = Clock::now();
    double last = 0;
    while (left > 0 && std::chrono::duration<double>(Clock::now() - start).count() < limit) {
      std::vector<pollfd> fds;
      for (size_t i = 0; i < sockets.size(); ++i) {
        // Sockets already served are left out, or their further data would keep waking poll.
        if (!done[i]) fds.push_back({sockets[i], POLLIN, 0});
      }
      // The 100 ms timeout lets the loop check the limit even when nothing arrives.
      if (poll(fds.data(), fds.size(), 100) <= 0) continue;
      for (const pollfd& p : fds) {
        if (!(p.revents & POLLIN)) continue;
        // Positions in fds shift as followers finish, so the descriptor leads back to the index in
        // sockets.
        const size_t i = std::find(sockets.begin(), sockets.end(), p.fd) - sockets.begin();
        char buffer[4096];
        const ssize_t n = recv(p.fd, buffer, sizeof buffer, 0);
        if (n <= 0) continue;
        seen[i].append(buffer, n);
        if (seen[i].find(needle) != std::string::npos) {
          done[i] = true;
          --left;
          last = std::chrono::duration<double>(Clock::now() - start).count();
        }
      }
    }
    return left == 0 ? last : -1.0;
  };
  if (waitFor("data: ", 30) < 0) {
    std::fprintf(stderr, "followers: not all were served (is --threads above %d?)\n", count);
    return 1;
  }
  // Read while all the connections are open, so the figure includes what they cost.
  const long rss = RssKb(servicePid);
  redisContext* redis = redisConnect("127.0.0.1", redisPort);
  // The clock count sets the value apart from that of an earlier run, which could otherwise match
  // before the change arrives. The inner quotes make it a JSON string.
  const std::string value = "\"bench-" + std::to_string(Clock::now().time_since_epoch().count()) + "\"";
  freeReplyObject(redisCommand(redis, "SET adtype %s", value.c_str()));
  redisFree(redis);
  const double reached = waitFor("data: " + value, 10);
  std::printf("followers: %d open, service memory %.1f MB; the change reached all of them in %.3f s\n", count,
              rss / 1024.0, reached);
  for (int fd : sockets) close(fd);
  return reached < 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> a(argv + 1, argv + argc);
  if (a.size() == 4 && a[0] == "load-records")
    return LoadRecords(std::stoi(a[1]), std::stol(a[2]), std::stol(a[3]));
  if (a.size() == 5 && a[0] == "leaderboard") {
    const long records = std::stol(a[4]);
    return Drive("leaderboard (top 10 + own rank)", std::stoi(a[1]), std::stoi(a[2]), std::stod(a[3]),
                 [records](httplib::Client& client, std::mt19937& random, int, long) {
                   // COUNT must be at least 1 and no more than the number loaded, or logins
                   // without a record are asked for.
                   auto result = client.Get("/v1/leaderboard?count=10&login=" + Login(random() % records));
                   return result && result->status == 200;
                 });
  }
  if (a.size() == 5 && a[0] == "writes") {
    const int threads = std::stoi(a[2]);
    const long claimed = std::stol(a[4]);
    return Drive("score writes (token checked, index kept, replica acknowledged)", std::stoi(a[1]), threads,
                 std::stod(a[3]),
                 [claimed, threads](httplib::Client& client, std::mt19937& random, int t, long n) {
                   // Each thread writes logins of its own, so two writes of one login never race.
                   const long span = claimed / threads;
                   // With 1000 claimed and 4 threads the span is 250, so thread 2 writes logins
                   // 500 to 749. CLAIMED must be at least THREADS, since a span of 0 can't be
                   // divided by.
                   const long i = t * span + static_cast<long>(random() % span);
                   httplib::Headers headers{{"Authorization", "Bearer " + Token(i)}};
                   auto result = client.Put("/v1/data/scores/" + Login(i), headers,
                                            Record(i, 10000 + n, 1 + n % 500), "application/json");
                   // The result is empty when no response came, so that is tested before the
                   // status.
                   return result && result->status == 200;
                 });
  }
  if (a.size() == 5 && a[0] == "followers")
    return Followers(std::stoi(a[1]), std::stoi(a[2]), std::stoi(a[3]), std::stoi(a[4]));
  std::fprintf(stderr, "usage: see the head of bench/server/load.cpp\n");
  return 2;
}
