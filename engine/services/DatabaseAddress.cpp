#include "engine/services/DatabaseAddress.h"

namespace engine {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsHostName(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  for (char c : host) {
    const bool alnum = IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum && c != '.' && c != '-') return false;
  }
  return host.front() != '.' && host.front() != '-';
}

bool IsIpv6(const std::string& text) {
  if (text.empty() || text.size() > 45) return false;
  for (char c : text) {
    if (!IsDigit(c) && !(c >= 'a' && c <= 'f') && !(c >= 'A' && c <= 'F') && c != ':' && c != '.')
      return false;
  }
  return text.find(':') != std::string::npos;
}

bool ParsePort(const std::string& digits, int min, int& port) {
  if (digits.empty() || digits.size() > 5) return false;
  int value = 0;
  for (char c : digits) {
    if (!IsDigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  if (value < min || value > 65535) return false;
  port = value;
  return true;
}

// "host", "host:port", "[v6]" or "[v6]:port"; portRequired says whether the port may be left out.
bool SplitHostPort(const std::string& rest, bool portRequired, int minPort, std::string& host, int& port,
                   std::string& error) {
  std::string name;
  std::string digits;
  bool hasPort = false;
  if (!rest.empty() && rest.front() == '[') {
    const size_t close = rest.find(']');
    if (close == std::string::npos) {
      error = "an IPv6 host needs its closing ']'";
      return false;
    }
    name = rest.substr(1, close - 1);
    if (!IsIpv6(name)) {
      error = "the host between '[' and ']' is not an IPv6 address";
      return false;
    }
    if (close + 1 < rest.size()) {
      if (rest[close + 1] != ':') {
        error = "only ':' and a port may follow the host";
        return false;
      }
      hasPort = true;
      digits = rest.substr(close + 2);
    }
  } else {
    const size_t colon = rest.rfind(':');
    name = rest.substr(0, colon);
    if (colon != std::string::npos) {
      hasPort = true;
      digits = rest.substr(colon + 1);
    }
    if (!IsHostName(name)) {
      error = name.empty() ? "the host is missing" : "the host is not a host name or an address";
      return false;
    }
  }
  if (!hasPort && portRequired) {
    error = "the port is missing";
    return false;
  }
  if (hasPort && !ParsePort(digits, minPort, port)) {
    error = "the port must be a number from " + std::to_string(minPort) + " to 65535";
    return false;
  }
  host = name;
  return true;
}

}  // namespace

std::string DatabaseAddress::Url() const {
  std::string out = kind == Kind::Redis ? "redis://" : kind == Kind::Https ? "https://" : "http://";
  out += host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return out + ":" + std::to_string(port);
}

bool IsLoopbackHost(const std::string& host) {
  return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

bool ParseHostPort(const std::string& text, std::string& host, int& port, std::string& error) {
  return SplitHostPort(text, true, 0, host, port, error);
}

bool ParseDatabaseAddress(const std::string& text, DatabaseAddress& out, std::string& error) {
  struct Scheme {
    const char* prefix;
    DatabaseAddress::Kind kind;
    int defaultPort;
  };
  static const Scheme schemes[] = {{"redis://", DatabaseAddress::Kind::Redis, 0},
                                   {"https://", DatabaseAddress::Kind::Https, 443},
                                   {"http://", DatabaseAddress::Kind::Http, 80}};
  for (const Scheme& scheme : schemes) {
    const std::string prefix = scheme.prefix;
    if (text.compare(0, prefix.size(), prefix) != 0) continue;
    std::string rest = text.substr(prefix.size());
    // The service's address may end in one '/'; nothing else may follow the host and port.
    if (scheme.kind != DatabaseAddress::Kind::Redis && !rest.empty() && rest.back() == '/') rest.pop_back();
    if (rest.find_first_of("@/?#") != std::string::npos) {
      error = "an address holds no user, password, path or query";
      return false;
    }
    DatabaseAddress address;
    address.kind = scheme.kind;
    address.port = scheme.defaultPort;
    if (!SplitHostPort(rest, scheme.kind == DatabaseAddress::Kind::Redis, 1, address.host, address.port,
                       error))
      return false;
    if (scheme.kind == DatabaseAddress::Kind::Http && !IsLoopbackHost(address.host)) {
      error = "plain http:// is for loopback hosts only; use https://";
      return false;
    }
    out = address;
    return true;
  }
  error = "a database address starts with redis://, https:// or (on loopback) http://";
  return false;
}

bool ParseRedisAddress(const std::string& text, RedisAddress& out, std::string& error) {
  DatabaseAddress parsed;
  if (!ParseDatabaseAddress(text, parsed, error)) return false;
  if (parsed.kind != DatabaseAddress::Kind::Redis) {
    error = "a Redis address starts with redis://";
    return false;
  }
  RedisAddress address;
  address.host = parsed.host;
  address.port = parsed.port;
  out = address;
  return true;
}

std::string RedactedAddress(const RedisAddress& address) {
  std::string out = "redis://";
  if (!address.password.empty()) out += ":***@";
  out += (address.host.find(':') != std::string::npos ? "[" + address.host + "]" : address.host) + ":" +
         std::to_string(address.port);
  if (address.database != 0) out += "/" + std::to_string(address.database);
  return out;
}

}  // namespace engine
