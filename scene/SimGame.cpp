/*
 * Runs the game frame by frame from a caller's loop and exposes its state as named JSON readers.
 * SimStart loads the first scene and steps until a level is laid out; after that the readers from
 * SimGameMembers can be called at any time. They keep no pointers into the scene: each call looks
 * its objects up again and gives a discarded value when one is absent.
 */
#include "scene/SimGame.h"

#include "core/Bottle.h"
#include "core/BottleController.h"
#include "core/BottleFactory.h"
#include "core/ColorGenerator.h"
#include "core/ColorGeneratorOLD.h"
#include "core/Element.h"
#include "engine/SceneManager.h"
#include "engine/services/Analytics.h"
#include "progression/LevelManager.h"
#include "progression/PlayerStat.h"
#include "scene/Scenes.h"

namespace velmora {

namespace {

// Counted in calls of runFrame, not in seconds.
constexpr int kStartFrameLimit = 600;

// A discarded value is distinct from null, zero and an empty array, so a caller can tell "not
// there" from "nothing in it".
engine::Json Discarded() { return engine::Json(engine::Json::value_t::discarded); }

template <typename T>
T* Find() {
  engine::Scene* scene = engine::SceneManager::Current();
  return scene ? scene->FindObjectOfType<T>() : nullptr;
}

template <typename F>
std::function<engine::Json()> FromPlayer(F f) {
  // The player is looked up on each read, not when the reader is made, so the list can be built
  // before a player exists.
  return [f] {
    PlayerStat* p = PlayerStat::Player();
    return p ? engine::Json(f(*p)) : Discarded();
  };
}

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

engine::Json BottlesMember() {
  BottleFactory* factory = Find<BottleFactory>();
  ColorGenerator* colors = ColorGenerator::colorGenerator();
  if (!factory) return Discarded();
  engine::Json out = engine::Json::array();
  for (Bottle* b : factory->Bottles()) {
    engine::Json slots = engine::Json::array();
    for (Element* e : b->Elements()) {
      // An empty slot is tested first and written as "_". Otherwise the slot is the palette index,
      // with "h" added when hidden: a hidden element of colour 3 reads "3h". Without a
      // ColorGenerator the index is -1.
      if (e->ElementColor() == ColorGeneratorOLD::NullColor()) {
        slots.push_back("_");
        continue;
      }
      const int index = colors ? colors->PaletteIndex(e->ElementColor()) : -1;
      slots.push_back(std::to_string(index) + (e->IsHide() ? "h" : ""));
    }
    const engine::Vector3 p = b->transform().position();
    engine::Json entry = engine::Json::object();
    entry["slots"] = slots;
    entry["right"] = b->isRight();
    entry["full"] = b->isFull;
    entry["pos"] = engine::Json::array({p.x, p.y, p.z});
    out.push_back(entry);
  }
  return out;
}

}  // namespace

bool SimStart(const std::function<void()>& runFrame, std::string& error) {
  RegisterScenes();
  engine::SceneManager::LoadNow(0);
  for (int frame = 0; frame < kStartFrameLimit; ++frame) {
    runFrame();
    BottleFactory* factory = Find<BottleFactory>();
    // The factory alone is not enough, as it can exist before its bottles do. error is written
    // only when the limit runs out.
    if (factory && !factory->Bottles().empty()) return true;
  }
  error = "start: the first level was not laid out within " + std::to_string(kStartFrameLimit) + " frames";
  return false;
}

// Takes the waiting events and drops them, so the next "analytics" read starts empty.
void SimResetAnalytics() { engine::Analytics::Local().TakeEvents(); }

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
      {"target",
       [] {
         BottleController* c = Find<BottleController>();
         return c ? engine::Json(c->BottleAmount()) : Discarded();
       }},
      {"colors",
       [] {
         ColorGenerator* g = ColorGenerator::colorGenerator();
         if (!g) return Discarded();
         engine::Json out = engine::Json::array();
         for (const engine::Color& c : g->SelectedColors()) out.push_back(g->PaletteIndex(c));
         return out;
       }},
      {"bottles", BottlesMember},
      {"analytics",
       [] {
         // Checked before the events are taken, so a read without a scene does not use them up.
         // Otherwise reading has a side effect: events handed out once are not repeated by the
         // next read.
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
