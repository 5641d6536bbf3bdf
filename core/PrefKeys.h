#pragma once
// Every key the game keeps in the preferences store, in one place. The names are the stored file's: a
// save from any earlier version reads back under them, so they never change. The components' own
// constants (SaveLoadManager::MONEY_KEY, TutorialManager::STEP_KEY, ...) are these same values; the
// engine, which cannot see this file, keeps its two (the service client's login and token) checked
// against these in services/OnlineDataCore.cpp.
#include "engine/StringFwd.h"

namespace velmora::prefkeys {

// Progress.
inline constexpr const char* CURRENT_LEVEL = "currentLVL";
inline constexpr const char* PASSED_LEVEL_PREFIX = "pasedLVL";          // + level number: the level
inline constexpr const char* STEPS_ON_LEVEL_PREFIX = "stepsOnLVL";      // + level number: its steps
inline constexpr const char* BOTTLE_ADDED_PREFIX = "BottleAddedOnLVL";  // + level number: "true"/"false"
inline constexpr const char* LAST_PRIZE_LEVEL = "last_prize_lvl_refs";
inline constexpr const char* FREE_RACE_GIVEN = "free_race_give_refs";
inline constexpr const char* TUTORIAL_STEP = "TutorialStep";
inline constexpr const char* TUTORIAL_COMPLETE = "TutorialComplete";
inline constexpr const char* HIDDEN_WORD_SHOWN = "HiddenWordShown";  // the word on covered prisoners
// Wallet and boosters.
inline constexpr const char* MONEY = "money";
inline constexpr const char* PRISONS = "BottleAmount";  // spare prisons (the extra cell)
inline constexpr const char* BACK_TURNS = "backTurnAmount";
// Skins and races.
inline constexpr const char* CURRENT_ELEMENT_SPRITE = "currentElementSprite";
inline constexpr const char* SELECTED_RACE_INDEX = "RaceIndex";
inline constexpr const char* SELECTED_RACE_GENDER = "Gender";
inline constexpr const char* PURCHASED_RACES = "PurchasedRaces";
// Options and the player.
inline constexpr const char* SOUNDS = "Sounds";
inline constexpr const char* VIBRATE = "vibrate";
inline constexpr const char* COLOR_SYMBOLS = "colorSymbols";
inline constexpr const char* LOGIN = "login";
inline constexpr const char* LOGIN_TOKEN = "loginToken";  // kept by the online service's client

// The per-level keys (made in PrefKeys.cpp; a caller includes <string> for the result).
std::string PassedLevel(int level);
std::string StepsOnLevel(int level);
std::string BottleAddedOnLevel(int level);

}  // namespace velmora::prefkeys
