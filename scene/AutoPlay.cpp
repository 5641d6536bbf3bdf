/*
 * Turns the solver's moves into taps, one small step per BeforeFrame call. Plan reads the live
 * board and fills _plan; each move then takes two taps, the source first and the target on a later
 * call, with _targetDue set in between. The board expected after the move is worked out at the
 * first tap and compared with the real one once the move has settled, and a difference throws the
 * plan away. Wait spaces the steps, and Reaches holds a tap back while something covers the board.
 */
#include "scene/AutoPlay.h"

#include "core/BottleController.h"
#include "core/BottleFactory.h"
#include "core/ElementSwitcher.h"
#include "engine/Button.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/services/AdNetworks.h"
#include "engine/services/AdScreen.h"
#include "progression/PlayerStat.h"
#include "scene/HeadlessGame.h"
#include "services/AdScreenUI.h"
#include "solver/Solver.h"

namespace velmora {

namespace {

// Looked up afresh on each call, so no pointer is kept across a change of scene; null without a
// current scene.
template <typename T>
T* Find() {
  engine::Scene* scene = engine::SceneManager::Current();
  return scene ? scene->FindObjectOfType<T>() : nullptr;
}

// A button a player could press now.
engine::Button* Pressable(const char* name) {
  engine::Scene* scene = engine::SceneManager::Current();
  engine::GameObject* object = scene ? scene->Find(name) : nullptr;
  engine::Button* button = object ? object->GetComponent<engine::Button>() : nullptr;
  return button && object->activeInHierarchy() && button->interactable ? button : nullptr;
}

// The test for more than zero bottles matters: before the board is laid out, 0 filled of 0 would
// pass as a win.
bool LevelWon() {
  BottleController* c = Find<BottleController>();
  return c && c->BottleAmount() > 0 && c->FilledCount() >= c->BottleAmount();
}

}  // namespace

AutoPlay::AutoPlay() : AutoPlay(Options{}) {}
AutoPlay::AutoPlay(Options options) : _options(options) {}

AutoPlay::Options AutoPlay::DemoPace() {
  Options pace;
  pace.selectPause = 0.45f;
  pace.settlePause = 0.35f;
  pace.nextLevels = true;
  pace.putOffPanels = true;
  pace.coveredPatience = -1;  // an advertisement or a hint may hold the board for a while
  return pace;
}

// A new call replaces the deadline instead of adding to it.
void AutoPlay::Wait(float seconds) {
  _waitUntil = engine::Time::time() + seconds;
}

// More than a test: when the point is covered it may press a panel's button, and it sets a new
// wait or even ends the run. Callers must give up their tap on false and try again later.
bool AutoPlay::Reaches(engine::Vector2 tap) {
  engine::Scene* scene = engine::SceneManager::Current();
  if (!scene || !engine::EventSystem::RaycastUI(*scene, engine::EventSystem::ScreenToCanvas(tap))) {
    _coveredSince = -1;
    return true;
  }
  if (_options.putOffPanels) {
    // The shop opens by itself after the free race (the tutorial's closing hint leads into it).
    for (const char* name : {"LoginLater", "FreeRace.Take", "ShopCloseButton", "MenuCloseButton"}) {
      if (engine::Button* b = Pressable(name)) {
        b->Press();
        _coveredSince = -1;  // what covers the board next gets the whole patience
        Wait(_options.selectPause);
        return false;
      }
    }
  }
  // The clock starts at the first covered check and a free one resets it. With a patience of 5, a
  // cover first seen at 10 s ends the run at the first check after 15 s.
  const float now = engine::Time::time();
  if (_coveredSince < 0) _coveredSince = now;
  if (_options.coveredPatience >= 0 && now - _coveredSince > _options.coveredPatience) {
    _problem = "a panel covers the board";
    _finished = true;
  }
  Wait(0.5f);
  return false;
}

// The old plan goes first, so each false return leaves an empty one and the next free frame plans
// again, unless the run is finished. True with an empty plan means the solver had no move to make.
bool AutoPlay::Plan() {
  _plan.clear();
  _next = 0;
  _haveExpected = false;
  rules::Board board;
  if (!BottleFactory::CurrentBoard(board)) return false;
  solver::Result result = solver::Decide(board);
  if (!result.solved()) {
    PlayerStat* player = PlayerStat::Player();
    engine::Button* extra = Pressable("ExtraBottleButton");
    // Only a board proven unsolvable earns a press; another unsolved outcome ends the run at once.
    // The tries are counted per level, and frames spent on an advertisement use none, since
    // BeforeFrame returns before planning.
    if (result.outcome == solver::Outcome::Unsolvable && player && !player->IsAllBottleAdded() && extra &&
        _extraTries < kExtraTries) {
      ++_extraTries;
      extra->Press();  // the board cannot be won as it stands: room first (an advertisement may come first)
      Wait(1.0f);
      return false;
    }
    _problem = "level " + std::to_string(player ? player->CurrentLVL() : 0) + " cannot be won from here" +
               (_extraTries > 0 ? " (the extra cell could not be added)" : "");
    _finished = true;
    return false;
  }
  _plan = result.moves;
  return true;
}

bool AutoPlay::BeforeFrame(engine::Vector2& tap) {
  if (_finished || engine::Time::time() < _waitUntil) return false;
  PlayerStat* player = PlayerStat::Player();
  ElementSwitcher* switcher = ElementSwitcher::Instance();
  if (!player || !switcher) return false;
  // An advertisement covers everything: watch it to its end, then close it as a player would.
  if (engine::AdScreen::Showing()) {
    AdScreenUI* screen = Find<AdScreenUI>();
    engine::Button* close = Pressable("AdOverlay.Close");
    if (screen && close && screen->CountdownOver()) close->Press();
    return false;
  }
  // Everything tied to the old board is dropped here, a half-made move included, so no tap meant
  // for the last level lands on the new one.
  if (player->CurrentLVL() != _level) {
    _level = player->CurrentLVL();
    _levelCounted = false;
    _plan.clear();
    _next = 0;
    _targetDue = false;
    _haveExpected = false;
    _extraTries = 0;
  }
  if (LevelWon()) {
    // The won board stays for many frames while its panels are up; the flag lets it count once.
    if (!_levelCounted) {
      _levelCounted = true;
      ++_levelsWon;
      _won = true;
      Wait(_options.panelPause);
      if (!_options.nextLevels) _finished = true;
      return false;
    }
    for (const char* name : {"NextLevelButton", "PrizeNextButton", "PrizeNextSmallButton", "FreeRace.Take"}) {
      if (engine::Button* b = Pressable(name)) {
        b->Press();
        Wait(_options.panelPause);
        return false;
      }
    }
    return false;
  }
  // Must come before the comparison below: between the two taps the board still lacks the move and
  // would count as a surprise.
  if (_targetDue) {
    _targetDue = false;
    std::string error;
    if (!SimBottleScreenPoint(_plan[_next].to, tap, error)) return false;
    if (!Reaches(tap)) {
      // Put back so that the same target is tried again after the wait.
      _targetDue = true;
      return false;
    }
    ++_next;
    ++_moves;
    Wait(_options.selectPause);  // the lock is up by the time this ends
    return true;
  }
  if (switcher->IsAnimationProcessing || switcher->undoInProgress()) {
    Wait(_options.settlePause);
    return false;
  }
  if (_haveExpected) {
    rules::Board now;
    if (!BottleFactory::CurrentBoard(now) || now.cells != _expected.cells || now.hidden != _expected.hidden) {
      ++_surprises;
      _plan.clear();
      _next = 0;
    }
    _haveExpected = false;
  }
  if (_next >= _plan.size()) {
    if (!Plan()) return false;
    if (_plan.empty()) return false;  // nothing left to move: the fill effects are still running
  }
  rules::Board board;
  if (!BottleFactory::CurrentBoard(board)) return false;
  std::string error;
  // Nothing is recorded on failure, and _next advances only after the target tap, so the same move
  // is tried again.
  if (!SimBottleScreenPoint(_plan[_next].from, tap, error) || !Reaches(tap)) return false;
  _expected = board;
  rules::ApplyMove(_expected, _plan[_next]);
  _haveExpected = true;
  _targetDue = true;
  Wait(_options.selectPause);
  return true;
}

}  // namespace velmora
