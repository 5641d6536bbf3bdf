#pragma once
// Plays levels by the solver's moves, as taps with the pauses of a player: select the source, a
// moment later tap the target, then wait for the move to settle. Where the board cannot be won as it
// stands it adds the extra cell first. Used by the simulator's `solve`, by `velmora --autoplay` and
// by the tests that replay whole levels.
#include <string>
#include <vector>

#include "engine/Math.h"
#include "rules/Board.h"

namespace velmora {

class AutoPlay {
 public:
  struct Options {
    float selectPause = 0.3f;  // between the two taps of a move
    float settlePause = 0.2f;  // after a move's lock is released
    bool nextLevels = false;   // go on through the level-complete panel to the next level
    float panelPause = 1.5f;   // before pressing on through a panel
    // How long to wait while a panel covers the board (the login form of a fresh install, say)
    // before giving up; below zero waits for as long as it takes.
    float coveredPatience = 5.0f;
    // Get past what a player must get past before the board takes taps: the login form ("Later"),
    // the free-race offer (taking the race on show, its only way out) and the shop that opens after it.
    bool putOffPanels = false;
  };

  AutoPlay();
  explicit AutoPlay(Options options);

  // The window's demo (`velmora --autoplay`): a player's pace, on through the panels to the next levels,
  // past the login form, the free race and the shop as a player gets past them, never giving up.
  static Options DemoPace();

  // Once before every frame. True with a screen point when a tap is due in this frame. Buttons (the
  // extra cell, the panel's next buttons) are pressed here directly.
  bool BeforeFrame(engine::Vector2& tap);

  // The level is won (without nextLevels), or it cannot be won at all.
  bool Finished() const { return _finished; }
  bool Won() const { return _won; }
  // Moves tapped, and how often the board after a move differed from the solver's own.
  int MovesMade() const { return _moves; }
  int Surprises() const { return _surprises; }
  int LevelsWon() const { return _levelsWon; }
  const std::string& Problem() const { return _problem; }

 private:
  bool Plan();
  // Whether a tap at the point would reach the board; counts the time it has not.
  bool Reaches(engine::Vector2 tap);
  void Wait(float seconds);

  static constexpr int kExtraTries = 5;

  Options _options;
  std::vector<rules::Move> _plan;
  size_t _next = 0;
  rules::Board _expected;
  bool _haveExpected = false;
  bool _targetDue = false;
  bool _finished = false;
  bool _won = false;
  bool _levelCounted = false;
  int _level = 0;
  int _moves = 0;
  int _surprises = 0;
  int _levelsWon = 0;
  int _extraTries = 0;
  float _waitUntil = 0;
  float _coveredSince = -1;
  std::string _problem;
};

}  // namespace velmora
