/*
 * Turns a method, path, query and body into an ApiRequest without touching network or database.
 * ParseApiRequest tries the fixed paths first and then the data tree, where the key rules come
 * before the access rules and the body is parsed last. Every way out is either a filled-in request
 * or a Refuse with a 4xx status and a reason. The fuzz functions push raw text through the same
 * parser and check that promise.
 */
#include "server/Api.h"

#include <charconv>

#include "engine/services/LeaderboardJson.h"
#include "engine/services/RedisTree.h"

namespace velmora::server {

namespace {

// The kind is left alone because an ApiRequest starts out as Refused; a success has to set its
// kind explicitly.
ApiRequest Refuse(int status, std::string error) {
  ApiRequest request;
  request.status = status;
  request.error = std::move(error);
  return request;
}

engine::DatabasePath Split(const std::string& text) {
  engine::DatabasePath path;
  size_t begin = 0;
  // The <= keeps empty keys: "a//b" gives "a", "", "b", a trailing slash gives an empty last key,
  // and an empty text gives one empty key. The result therefore has at least one entry, and the
  // path check can refuse the empty ones.
  while (begin <= text.size()) {
    size_t end = text.find('/', begin);
    if (end == std::string::npos) end = text.size();
    path.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return path;
}

bool ParseCount(const std::string& text, int& out) {
  int value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit, so the end pointer must reach the
  // end of the text: "10x" is refused instead of read as 10. On failure out keeps its old value.
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return false;
  if (value < 1 || value > kMaxLeaderboardCount) return false;
  out = value;
  return true;
}

// Readable: "adtype", "scores", "scores/<login>" and a member of a record.
bool Readable(const engine::DatabasePath& path) {
  // Reads path[0] without a size check, which Split's guarantee of at least one key allows.
  if (path.size() == 1) return path[0] == "adtype" || path[0] == "scores";
  return path[0] == "scores" && path.size() <= 3;
}

}  // namespace

ApiRequest ParseApiRequest(const std::string& method, const std::string& path,
                           const std::multimap<std::string, std::string>& query, const std::string& body) {
  const std::string dataPrefix = "/v1/data/";
  // Tested before everything else, so an oversized body is refused on any path and never reaches
  // the JSON parser.
  if (body.size() > kMaxBodyBytes) return Refuse(413, "the body is larger than 16384 bytes");
  if (path == "/v1/health") {
    if (method != "GET") return Refuse(405, "only GET");
    ApiRequest request;
    request.kind = ApiKind::Health;
    return request;
  }
  if (path == "/v1/events/adtype") {
    if (method != "GET") return Refuse(405, "only GET");
    ApiRequest request;
    request.kind = ApiKind::FollowAdtype;
    request.path = {"adtype"};
    return request;
  }
  if (path == "/v1/leaderboard") {
    if (method != "GET") return Refuse(405, "only GET");
    ApiRequest request;
    request.kind = ApiKind::Leaderboard;
    // A repeated parameter is checked each time and the last one stands; without a count the
    // default of 10 remains.
    for (const auto& [name, value] : query) {
      if (name == "count") {
        if (!ParseCount(value, request.count))
          return Refuse(400,
                        "count must be a whole number from 1 to " + std::to_string(kMaxLeaderboardCount));
      } else if (name == "login") {
        if (!engine::RealtimeDatabase::IsValidKey(value)) return Refuse(400, "login is not a usable key");
        request.login = value;
      } else {
        // Only the first 32 characters of the name are echoed, which keeps the answer short
        // whatever was sent.
        return Refuse(400, "unknown parameter '" + name.substr(0, 32) + "'");
      }
    }
    return request;
  }
  if (path.compare(0, dataPrefix.size(), dataPrefix) != 0) return Refuse(404, "no such resource");
  const engine::DatabasePath tree = Split(path.substr(dataPrefix.size()));
  if (!engine::RealtimeDatabase::IsValidPath(tree))
    return Refuse(400, "a key is empty, longer than 768 bytes or holds / . # $ [ ] or a control character");
  if (method == "GET") {
    if (!Readable(tree)) return Refuse(403, "only adtype and scores can be read");
    ApiRequest request;
    request.kind = ApiKind::ReadData;
    request.path = tree;
    return request;
  }
  if (method != "PUT") return Refuse(405, "only GET and PUT");
  // Writing is narrower than reading: a whole record or adtype itself can be written, but neither
  // the scores as a whole nor a single member of a record.
  const bool record = tree.size() == 2 && tree[0] == "scores";
  const bool adtype = tree.size() == 1 && tree[0] == "adtype";
  if (!record && !adtype) return Refuse(403, "only a score record (scores/<login>) can be written");
  engine::Json value;
  std::string error;
  // The depth limit stops deeply nested input while it is being parsed, before any check looks at
  // the value.
  if (!engine::ParseJson(body, value, error, kMaxBodyDepth))
    return Refuse(400, "the body is not JSON: " + error);
  ApiRequest request;
  request.path = tree;
  if (adtype) {
    if (value.is_object() || value.is_array() || value.is_null())
      return Refuse(400, "the provider key is a text, a number or a boolean");
    request.kind = ApiKind::WriteAdtype;
    request.body = std::move(value);
    return request;
  }
  // The record is checked against the login in the path, which is then passed on as request.login.
  if (!engine::CheckScoreRecord(tree[1], value, error)) return Refuse(400, "not a score record: " + error);
  request.kind = ApiKind::WriteScore;
  request.login = tree[1];
  request.body = std::move(value);
  return request;
}

std::string ErrorBody(const std::string& error) {
  return engine::ToCompactJson(engine::Json{{"error", error}});
}

void FuzzRequest(const std::string& input) {
  const size_t line = input.find('\n');
  // Without a newline, substr takes the whole input as the head and the body stays empty.
  const std::string head = input.substr(0, line);
  const std::string body = line == std::string::npos ? "" : input.substr(line + 1);
  const size_t space = head.find(' ');
  const std::string method = head.substr(0, space);
  std::string target = space == std::string::npos ? "" : head.substr(space + 1);
  std::multimap<std::string, std::string> query;
  const size_t mark = target.find('?');
  if (mark != std::string::npos) {
    const std::string rest = target.substr(mark + 1);
    target.resize(mark);
    size_t begin = 0;
    while (begin <= rest.size()) {
      size_t end = rest.find('&', begin);
      if (end == std::string::npos) end = rest.size();
      const std::string pair = rest.substr(begin, end - begin);
      const size_t eq = pair.find('=');
      // A pair without '=' becomes a name with an empty value: "count&login=a" gives count "" and
      // login "a".
      query.emplace(pair.substr(0, eq), eq == std::string::npos ? "" : pair.substr(eq + 1));
      begin = end + 1;
    }
  }
  ApiRequest request = ParseApiRequest(method, target, query, body);
  // Also catches a path through the parser that forgets to set a kind, since its status would
  // still be 0.
  if (request.kind == ApiKind::Refused &&
      (request.status < 400 || request.status > 499 || request.error.empty()))
    __builtin_trap();  // every refusal is a clear 4xx
  std::string error;
  engine::Leaderboard board;
  if (engine::ParseLeaderboardJson(body, board, error)) {
    // Whatever the reader accepts must also be writable; the text itself is not compared.
    const std::string again = engine::ToCompactJson(engine::LeaderboardJson(board));
    (void)again;
  }
}

int FuzzRequestBytes(const uint8_t* data, size_t size) {
  FuzzRequest(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}

}  // namespace velmora::server
