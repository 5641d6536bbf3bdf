#pragma once
// The leaderboard as the online service sends it: {"top":[row...],"own":row|null,"total":N}, each row
// {"rank","login","userName","steps","passedLVLs","bestLevel"}.
#include <string>

#include "engine/Json.h"
#include "engine/services/RealtimeDatabase.h"

namespace engine {

Json LeaderboardJson(const Leaderboard& board);
// The reverse; false with the reason when the text is not such an answer.
bool ParseLeaderboardJson(const std::string& text, Leaderboard& out, std::string& error);

}  // namespace engine
