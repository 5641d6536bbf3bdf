/*
 * Drives the game without a player: it starts the game, turns bottles or empty space into screen
 * points to tap, and exposes the state as named getters. SimStart comes first, since the rest
 * reads the live scene and singletons it brings up. The getters look their objects up when called,
 * so the list can be built before a start and stays valid across a scene change. Failures come
 * back as a message prefixed with the driver command's name.
 */
#include "scene/HeadlessGame.h"

#include "core/Bottle.h"
#include "core/BottleController.h"
#include "core/BottleFactory.h"
#include "core/ColorGenerator.h"
#include "core/ColorGeneratorOLD.h"
#include "core/Element.h"
#include "core/ElementSwitcher.h"
#include "engine/Application.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/FoundVector.h"
#include "engine/Physics2D.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/services/Analytics.h"
#include "presentation/BottleMovement.h"
#include "progression/GameDataManager.h"
#include "progression/LevelManager.h"
#include "progression/PlayerStat.h"
#include "scene/Scenes.h"
#include "scene/StartupCheck.h"
#include "solver/Solver.h"
#include "ui/Alert.h"

namespace velmora {

namespace {

constexpr int kStartFrameLimit = 600;

// Means the value does not exist yet. It is kept apart from a JSON null, which members such as
// hint and selected use for a real answer of "none".
engine::Json Discarded() {
  return engine::Json(engine::Json::value_t::discarded);
}

// Searches the current scene on each call and keeps nothing, because the loader scene gives way to
// the game scene during a start. Null when there is no scene or no such object.
template <typename T>
T* Find() {
  engine::Scene* scene = engine::SceneManager::Current();
  return scene ? scene->FindObjectOfType<T>() : nullptr;
}

// Wraps a getter so that the player is looked up when the dump runs, not when the list is built.
// The getter is captured by copy, since the returned function outlives this call.
template <typename F>
std::function<engine::Json()> FromPlayer(F f) {
  return [f] {
    PlayerStat* p = PlayerStat::Player();
    return p ? engine::Json(f(*p)) : Discarded();
  };
}

template <typename F>
std::function<engine::Json()> FromWallet(F f) {
  return [f] {
    GameDataManager* w = GameDataManager::Instance();
    return w ? engine::Json(f(*w)) : Discarded();
  };
}

// There is no default label, so a compiler that checks enum switches can point out a newly added
// state.
const char* StateName(LevelState s) {
  switch (s) {
    case LevelState::Start:
      return "Start";
    case LevelState::Finish:
      return "Finish";
    case LevelState::None:
      break;
  }
  return "None";
}

// Lists the bottles in the factory's order, the same order SimBottleScreenPoint indexes, so a
// position in the dump can be used for a tap. A slot reads "_" when empty, "3" for palette colour
// 3 and "3h" when that element is hidden.
engine::Json BottlesMember() {
  BottleFactory* factory = Find<BottleFactory>();
  ColorGenerator* colors = ColorGenerator::colorGenerator();
  if (!factory) return Discarded();
  engine::Json out = engine::Json::array();
  for (Bottle* b : factory->Bottles()) {
    engine::Json slots = engine::Json::array();
    for (Element* e : b->Elements()) {
      // Tested before the palette lookup, so an empty slot has no index and no hidden mark.
      if (e->ElementColor() == ColorGeneratorOLD::NullColor()) {
        slots.push_back("_");
        continue;
      }
      // Without a colour generator the slots still appear, with index -1, rather than the whole
      // member being dropped.
      const int index = colors ? colors->PaletteIndex(e->ElementColor()) : -1;
      slots.push_back(std::to_string(index) + (e->IsHide() ? "h" : ""));
    }
    const engine::Vector3 p = b->transform().position();
    engine::Json entry = engine::Json::object();
    entry["slots"] = slots;
    entry["right"] = b->isRight();
    entry["full"] = b->isFull;
    entry["pos"] = engine::Json::array({p.x, p.y, p.z});
    // The key is left out, not set to zero, when the bottle has no movement or door, because zero
    // is a real door angle.
    if (BottleMovement* movement = b->bottleMovement.Get(); movement && movement->_door) {
      entry["doorAngle"] = movement->_door->transform().eulerZ();
    }
    out.push_back(entry);
  }
  return out;
}

// The solver on the board as it stands, asked afresh for every dump.
solver::Result SolveNow(bool& haveBoard) {
  rules::Board board;
  haveBoard = BottleFactory::CurrentBoard(board);
  return haveBoard ? solver::Decide(board) : solver::Result{};
}

}  // namespace

// Writes the screen point on success only; on failure the caller's value is unchanged and error
// says why.
bool SimBottleScreenPoint(int index, engine::Vector2& screen, std::string& error) {
  BottleFactory* factory = Find<BottleFactory>();
  engine::Camera* camera = engine::Camera::main();
  if (!factory || !camera) {
    error = "tap-bottle: no board (run start first)";
    return false;
  }
  std::vector<Bottle*> bottles = factory->Bottles();
  // Indices start at 0, so with 5 bottles the last valid one is 4. Negative values are rejected
  // before the cast to size_t, which would turn them into huge ones.
  if (index < 0 || index >= static_cast<int>(bottles.size())) {
    error = "tap-bottle: no bottle " + std::to_string(index) + " (the board has " +
            std::to_string(bottles.size()) + ")";
    return false;
  }
  // The bottle's origin is the fallback. With a collider, the aim moves to the collider's middle,
  // since that is the area a tap has to hit; TransformPoint applies the object's position,
  // rotation and scale to the offset.
  engine::Vector3 world = bottles[static_cast<size_t>(index)]->transform().position();
  if (auto* collider = bottles[static_cast<size_t>(index)]->GetComponent<engine::BoxCollider2D>()) {
    world = collider->transform().TransformPoint(engine::Vector3(collider->offset));
  }
  screen = camera->WorldToScreenPoint(world).XY();
  return true;
}

bool SimEmptyScreenPoint(engine::Vector2& screen, std::string& error) {
  engine::Scene* scene = engine::SceneManager::Current();
  engine::Camera* camera = engine::Camera::main();
  if (!scene || !camera) {
    error = "tap-empty: no scene is loaded";
    return false;
  }
  // Scan the screen from its middle outward for a point with no collider and no interface element. The
  // scene does not change during the scan, so its colliders and interface rects are gathered once.
  std::vector<engine::BoxCollider2D*> colliders;
  for (engine::BoxCollider2D* c : scene->FindObjectsOfType<engine::BoxCollider2D>()) {
    if (c->enabled()) colliders.push_back(c);
  }
  // These rects are in canvas units while the colliders are in world units, so each candidate
  // point is converted both ways before the test.
  const std::vector<engine::Rect> interface = engine::EventSystem::RaycastTargetRects(*scene);
  auto covered = [&](engine::Vector2 world, engine::Vector2 canvas) {
    for (engine::BoxCollider2D* c : colliders) {
      if (c->OverlapPoint(world)) return true;
    }
    for (const engine::Rect& r : interface) {
      if (r.Contains(canvas)) return true;
    }
    return false;
  };
  const int w = engine::Screen::width(), h = engine::Screen::height();
  // Ring n tries 2n+1 columns, 13 pixels apart, on two rows 23n pixels above and below the middle.
  // On a 1080 by 1920 screen, ring 2 covers x from 514 to 566 at y 1006 and 914. The first
  // uncovered point wins, so the same scene and screen size give the same answer.
  for (int ring = 0; ring < 40; ++ring) {
    for (int k = -ring; k <= ring; ++k) {
      for (engine::Vector2 p : {engine::Vector2(w * 0.5f + k * 13.0f, h * 0.5f + ring * 23.0f),
                                engine::Vector2(w * 0.5f + k * 13.0f, h * 0.5f - ring * 23.0f)}) {
        // Width and height themselves are outside, as pixels run from 0 to one less. Outer rings
        // can leave a small screen, and those points are skipped without ending the scan.
        if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) continue;
        engine::Vector3 world = camera->ScreenToWorldPoint({p.x, p.y, 0});
        if (covered(world.XY(), engine::EventSystem::ScreenToCanvas(p))) continue;
        screen = p;
        return true;
      }
    }
  }
  error = "tap-empty: every point of the screen is covered";
  return false;
}

namespace {
// Held here until SimStart hands it to the application; false plays as a release build.
bool simDevelopmentBuild = false;
}  // namespace

void SimSetDevelopmentBuild(bool on) {
  simDevelopmentBuild = on;
}

// Data is checked before any scene is touched, so a bad file fails with its own message instead of
// as a timeout. Each later step relies on the one before it.
bool SimStart(const std::function<void()>& runFrame, std::string& error) {
  std::string dataError;
  if (!CheckGameData(dataError)) {
    error = "start: " + dataError;
    return false;
  }
  // Set before the load, so objects made with the scenes already see the right kind of build.
  engine::Application::SetDevelopmentBuild(simDevelopmentBuild);
  RegisterScenes();
  engine::SceneManager::LoadNow(0);
  for (int frame = 0; frame < kStartFrameLimit; ++frame) {
    runFrame();
    // Looked up again after each frame, because the factory belongs to the game scene and does not
    // exist while the loader runs. A factory with no bottles yet also keeps the loop going.
    BottleFactory* factory = Find<BottleFactory>();
    if (factory && !factory->Bottles().empty()) return true;
  }
  error = "start: the first level was not laid out within " + std::to_string(kStartFrameLimit) + " frames";
  return false;
}

// Takes the events just as the analytics member does and drops them, so the next dump starts from
// none.
void SimResetAnalytics() {
  engine::Analytics::Local().TakeEvents();
}

// A vector of pairs rather than a map, so the dump keeps this order. Building the list reads no
// game state; each function does so when called.
std::vector<std::pair<std::string, std::function<engine::Json()>>> SimGameMembers() {
  return {
      {"level", FromPlayer([](PlayerStat& p) { return p.CurrentLVL(); })},
      {"levelState",
       [] {
         LevelManager* m = LevelManager::Instance();
         return m ? engine::Json(StateName(m->GetLevelState())) : Discarded();
       }},
      {"passed", FromPlayer([](PlayerStat& p) { return p.PassedLVL(); })},
      {"steps", FromPlayer([](PlayerStat& p) { return p.StepsOnCurrentLVL(); })},
      {"totalSteps", FromPlayer([](PlayerStat& p) { return p.TotalStepAmount(); })},
      {"backTurns", FromPlayer([](PlayerStat& p) { return p.BackTurnAmount(); })},
      {"money", FromPlayer([](PlayerStat& p) { return p.Money(); })},
      {"legacyBottles", FromPlayer([](PlayerStat& p) { return p.BottleAmount(); })},
      {"coins", FromWallet([](GameDataManager& w) { return w.GetCoins(); })},
      {"prisons", FromWallet([](GameDataManager& w) { return w.GetPrison(); })},
      {"race", FromWallet([](GameDataManager& w) { return w.GetSelectedRaceIndex(); })},
      {"gender", FromWallet([](GameDataManager& w) {
         return w.GetSelectedGender() == PrisonerGender::Male ? "Male" : "Female";
       })},
      {"ownedRaces", FromWallet([](GameDataManager& w) { return w.PurchasedRaces(); })},
      {"hint",
       [] {
         // The first move of a solution as [from, to], so [2, 0] pours bottle 2 into bottle 0.
         // Null covers both a board with no solution found and one with nothing left to move.
         bool haveBoard = false;
         solver::Result r = SolveNow(haveBoard);
         if (!haveBoard) return Discarded();
         if (!r.solved() || r.moves.empty()) return engine::Json(nullptr);
         return engine::Json::array({r.moves.front().from, r.moves.front().to});
       }},
      {"stuck",
       [] {
         // True for a board the solver reports as unsolvable; any other outcome reads false, so
         // false alone does not promise a solution.
         bool haveBoard = false;
         solver::Result r = SolveNow(haveBoard);
         return haveBoard ? engine::Json(r.outcome == solver::Outcome::Unsolvable) : Discarded();
       }},
      {"locked",
       [] {
         ElementSwitcher* s = ElementSwitcher::Instance();
         return s ? engine::Json(s->IsAnimationProcessing) : Discarded();
       }},
      {"selected",
       [] {
         ElementSwitcher* s = ElementSwitcher::Instance();
         BottleFactory* factory = Find<BottleFactory>();
         if (!s || !factory) return Discarded();
         std::vector<Bottle*> bottles = factory->Bottles();
         // Compared by pointer to give the index used for taps; with nothing selected, no bottle
         // matches and the answer is null.
         for (size_t i = 0; i < bottles.size(); ++i) {
           if (bottles[i] == s->SelctedBottle()) return engine::Json(i);
         }
         return engine::Json(nullptr);
       }},
      {"history",
       [] {
         ElementSwitcher* s = ElementSwitcher::Instance();
         return s ? engine::Json(s->TurnHistory().size()) : Discarded();
       }},
      {"filled",
       [] {
         BottleController* c = Find<BottleController>();
         return c ? engine::Json(c->FilledCount()) : Discarded();
       }},
      {"target",
       [] {
         BottleController* c = Find<BottleController>();
         return c ? engine::Json(c->BottleAmount()) : Discarded();
       }},
      {"colors",
       [] {
         // Uses the same palette numbering as the slots in bottles, so the two can be compared
         // directly.
         ColorGenerator* g = ColorGenerator::colorGenerator();
         if (!g) return Discarded();
         engine::Json out = engine::Json::array();
         for (const engine::Color& c : g->SelectedColors()) out.push_back(g->PaletteIndex(c));
         return out;
       }},
      {"bottles", BottlesMember},
      {"alerts",
       [] {
         // Without a scene the member is absent; in a scene with no Alert, such as one still
         // loading, it is an empty list.
         if (!engine::SceneManager::Current()) return Discarded();
         Alert* alert = Alert::Instance();
         return alert ? engine::Json(alert->TakeShownMessages()) : engine::Json::array();
       }},
      {"analytics",
       [] {
         // The event store is reached without a scene, so this test is what keeps the member
         // absent before a start and leaves the events untaken.
         if (!engine::SceneManager::Current()) return Discarded();
         engine::Json out = engine::Json::array();
         for (const engine::AnalyticsEvent& e : engine::Analytics::Local().TakeEvents()) {
           out.push_back(engine::Json::array({e.name, e.parameter, e.value}));
         }
         return out;
       }},
  };
}

}  // namespace velmora
