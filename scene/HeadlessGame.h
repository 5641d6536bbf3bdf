#pragma once
// What the headless driver needs from the game: starting it and reading its state for the dump.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Json.h"
#include "engine/Math.h"

namespace velmora {

// The headless game plays as a player's (release) build unless asked for the development build: its
// console shown and its start-up coins. Applies from the next SimStart.
void SimSetDevelopmentBuild(bool on);

// Loads the loader scene and runs frames (through runFrame) until the first level is laid out.
bool SimStart(const std::function<void()>& runFrame, std::string& error);

// Dump members in their order; a value that does not exist yet is a discarded Json.
std::vector<std::pair<std::string, std::function<engine::Json()>>> SimGameMembers();

// The screen point a player taps to hit bottle index (creation order) / nothing at all.
bool SimBottleScreenPoint(int index, engine::Vector2& screen, std::string& error);
bool SimEmptyScreenPoint(engine::Vector2& screen, std::string& error);

// Forgets analytics events from earlier runs in the same process.
void SimResetAnalytics();

}  // namespace velmora
