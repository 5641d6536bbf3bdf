#include "engine/services/LeaderboardJson.h"

namespace engine {

Json LeaderboardJson(const Leaderboard& board) {
  auto row = [](const LeaderboardRow& r) {
    return Json{{"rank", r.rank},   {"login", r.login},           {"userName", r.userName},
                {"steps", r.steps}, {"passedLVLs", r.passedLVLs}, {"bestLevel", r.bestLevel}};
  };
  Json top = Json::array();
  for (const auto& r : board.top) top.push_back(row(r));
  return Json{{"top", top}, {"own", board.own ? row(*board.own) : Json()}, {"total", board.total}};
}

bool ParseLeaderboardJson(const std::string& text, Leaderboard& out, std::string& error) {
  Json value;
  if (!ParseJson(text, value, error, 8)) return false;
  auto row = [&](const Json& j, LeaderboardRow& r) {
    if (!j.is_object()) return false;
    for (const char* member : {"rank", "steps", "passedLVLs", "bestLevel"}) {
      if (!j.contains(member) || !j[member].is_number_integer()) return false;
    }
    if (!j.contains("login") || !j["login"].is_string() || !j.contains("userName") ||
        !j["userName"].is_string())
      return false;
    r.rank = j["rank"].get<int64_t>();
    r.login = j["login"].get<std::string>();
    r.userName = j["userName"].get<std::string>();
    r.steps = j["steps"].get<int64_t>();
    r.passedLVLs = j["passedLVLs"].get<int64_t>();
    r.bestLevel = j["bestLevel"].get<int64_t>();
    return true;
  };
  Leaderboard board;
  if (!value.is_object() || !value.contains("top") || !value["top"].is_array() || !value.contains("total") ||
      !value["total"].is_number_integer()) {
    error = "not a leaderboard";
    return false;
  }
  for (const Json& j : value["top"]) {
    LeaderboardRow r;
    if (!row(j, r)) {
      error = "a row of the leaderboard is broken";
      return false;
    }
    board.top.push_back(std::move(r));
  }
  if (value.contains("own") && !value["own"].is_null()) {
    LeaderboardRow r;
    if (!row(value["own"], r)) {
      error = "the own row is broken";
      return false;
    }
    board.own = std::move(r);
  }
  board.total = value["total"].get<int64_t>();
  out = std::move(board);
  return true;
}

}  // namespace engine
