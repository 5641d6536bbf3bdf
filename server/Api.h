#pragma once
// The online service's requests as plain values: what a method, a path, a query and a body ask for, and
// which rule refuses them. No network and no database here, so every bad request can be tried alone.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "engine/Json.h"
#include "engine/services/RealtimeDatabase.h"

namespace velmora::server {

constexpr size_t kMaxBodyBytes = 16 * 1024;  // a record is well under 200 bytes
constexpr int kMaxBodyDepth = 4;             // a record nests one level
constexpr int kMaxLeaderboardCount = 100;
constexpr int kDefaultLeaderboardCount = 10;

enum class ApiKind {
  ReadData,      // GET /v1/data/<path>
  WriteScore,    // PUT /v1/data/scores/<login>
  WriteAdtype,   // PUT /v1/data/adtype (admin token only)
  Leaderboard,   // GET /v1/leaderboard?count=N&login=L
  FollowAdtype,  // GET /v1/events/adtype (server-sent events)
  Health,        // GET /v1/health
  Refused,       // status and error say why
};

struct ApiRequest {
  ApiKind kind = ApiKind::Refused;
  int status = 0;     // for Refused: 400, 403, 404, 405, 413
  std::string error;  // for Refused: a clear reason
  engine::DatabasePath path;
  engine::Json body;  // the record or the provider value
  int count = kDefaultLeaderboardCount;
  std::string login;  // WriteScore: the record's login; Leaderboard: the asking login (may be empty)
};

// path is the request target's path, percent-decoded; query its decoded parameters.
ApiRequest ParseApiRequest(const std::string& method, const std::string& path,
                           const std::multimap<std::string, std::string>& query, const std::string& body);

// {"error": "..."}
std::string ErrorBody(const std::string& error);
// For the fuzzer: "METHOD PATH[?QUERY]\nBODY" through the parser and the leaderboard reader.
void FuzzRequest(const std::string& input);
int FuzzRequestBytes(const uint8_t* data, size_t size);

}  // namespace velmora::server
