#pragma once
// The one grammar of the realtime database's address, used by the settings, the game's backends and
// the online service:
//   redis://HOST:PORT        a Redis server, spoken to directly (a trusted network only)
//   https://HOST[:PORT]      the online service (port 443 when absent)
//   http://HOST[:PORT]       the online service without TLS, for loopback hosts only (tests, trying it)
// HOST is a host name, a dotted IPv4 address or a bracketed IPv6 address. No user, password, path or
// query: a password comes from its own setting and is never part of an address.
#include <string>

namespace engine {

struct RedisAddress {
  std::string host;
  int port = 6379;
  int database = 0;
  std::string password;  // never logged
};

struct DatabaseAddress {
  enum class Kind { Redis, Https, Http };
  Kind kind = Kind::Redis;
  std::string host;  // IPv6 without its brackets
  int port = 0;
  // "https://host:port", with brackets round an IPv6 host.
  std::string Url() const;
};

// False with the reason when text is not one of the forms above.
bool ParseDatabaseAddress(const std::string& text, DatabaseAddress& out, std::string& error);
// The redis:// form only, into a Redis address (database 0, no password).
bool ParseRedisAddress(const std::string& text, RedisAddress& out, std::string& error);
// "localhost", 127.0.0.0/8 and ::1.
bool IsLoopbackHost(const std::string& host);
// "host:port" or "[v6]:port" (the service's listen address), port 0 allowed (any free port).
bool ParseHostPort(const std::string& text, std::string& host, int& port, std::string& error);
// The address for the log: the password, if any, as "***".
std::string RedactedAddress(const RedisAddress& address);

}  // namespace engine
