/*
 * Turns two taps into a move: the first selects a bottle, the second names the target.
 * ElementSwitch asks the rules how many prisoners may go, then starts MoveElements, which hands
 * them over one by one, records the turn and checks the target. turnBack takes the latest turn and
 * runs it in reverse through MoveBackElements. Both routines hold a HandOverLock, which blocks new
 * selections and undos, and both share HandOver for the slot changes and a DoorCloser to count
 * landings.
 */
#include "core/ElementSwitcher.h"

#include <algorithm>
#include <vector>

#include "core/Bottle.h"
#include "core/DoorCloser.h"
#include "core/Element.h"
#include "engine/BoxCollider2D.h"
#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "presentation/ElementDraw.h"
#include "presentation/PathMaker.h"
#include "progression/PlayerStat.h"
#include "rules/Cell.h"

namespace velmora {

namespace {
constexpr float kSendInterval = 0.1f;      // between the prisoners of a move
constexpr float kUnlockDelay = 0.5f;       // after the move was recorded
constexpr float kUndoSendInterval = 0.2f;  // between the prisoners of an undo

// Slots held weakly across waits: a board cleared mid-move must not leave the routine on freed slots.
std::vector<engine::Ref<Element>> Weak(const engine::List<Element*>& list) {
  std::vector<engine::Ref<Element>> out;
  out.reserve(list.size());
  for (Element* e : list) out.emplace_back(e);
  return out;
}
bool AllAlive(const std::vector<engine::Ref<Element>>& list) {
  return std::all_of(list.begin(), list.end(),
                     [](const engine::Ref<Element>& e) { return static_cast<bool>(e); });
}
}  // namespace

// Lives in the routine's own frame, so its destructor runs however the routine ends. It cannot be
// copied, because a second owner would lower the undo count twice.
class ElementSwitcher::HandOverLock {
 public:
  HandOverLock(ElementSwitcher* switcher, bool undo) : switcher_(switcher), undo_(undo) {
    switcher->IsAnimationProcessing = true;
    if (undo_) ++switcher->_undoHandOvers;
  }
  ~HandOverLock() { Release(); }
  HandOverLock(const HandOverLock&) = delete;
  HandOverLock& operator=(const HandOverLock&) = delete;

  void Release() {
    if (!held_) return;
    // Makes a second call harmless: the undo releases early and the destructor calls again.
    held_ = false;
    ElementSwitcher* switcher = switcher_.Get();
    // The switcher can be destroyed before its routine's frame; then there is nothing to unlock.
    if (!switcher) return;
    if (undo_) --switcher->_undoHandOvers;
    switcher->IsAnimationProcessing = false;
  }

 private:
  engine::Ref<ElementSwitcher> switcher_;
  bool undo_;
  bool held_ = true;
};

void ElementSwitcher::Awake() {
  instance_ = this;
}

void ElementSwitcher::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

void ElementSwitcher::Start() {
  instance_ = this;
  _pathMaker = engine::Ref<PathMaker>(GetComponent<PathMaker>());
  _playerStat = engine::Ref<PlayerStat>(FindObjectOfType<PlayerStat>());
  if (!_pathMaker) engine::Debug::LogError("ElementSwitcher: no PathMaker on its object");
}

Bottle* ElementSwitcher::SelctedBottle() const {
  return _selectedHandle ? _selectedBottle : nullptr;
}

void ElementSwitcher::Select(Bottle* bottle) {
  // The pointer and the handle are set together, since SelctedBottle trusts the pointer only while
  // the handle is alive.
  _selectedBottle = bottle;
  _selectedHandle = engine::Ref<engine::Component>(bottle);
}

void ElementSwitcher::Disslect() {
  if (Bottle* selected = SelctedBottle()) selected->Disselect();
  Select(nullptr);
}

void ElementSwitcher::Update() {
  if (!engine::Input::GetMouseButtonDown(0)) return;
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  engine::Vector3 world = camera->ScreenToWorldPoint(engine::Input::mousePosition());
  engine::BoxCollider2D* hit = engine::Physics2D::OverlapPoint(*scene(), world.XY());
  if (engine::EventSystem::IsPointerOverGameObject()) return;  // the tap belongs to the interface

  if (!hit) {
    if (SelctedBottle()) Disslect();
    return;
  }
  Bottle* picked = hit->GetComponent<Bottle>();
  // A tap on a collider without a bottle keeps the selection, while a tap on empty ground drops
  // it.
  if (!picked) return;
  if (Bottle* selected = SelctedBottle()) {
    if (picked == selected) {
      selected->Disselect();
    } else {
      // Must run before the selection is cleared below, because ElementSwitch reads its source
      // from it. A refused move clears it too, so the player starts again with a first tap.
      ElementSwitch(picked);
    }
    Select(nullptr);
    return;
  }
  // The lock is tested first, so a bottle is not even asked to open while prisoners are being
  // handed over.
  if (!IsAnimationProcessing && picked->Select()) {
    Select(picked);
    _onSelect.Invoke();
  }
}

void ElementSwitcher::ElementSwitch(Bottle* switchTo) {
  Bottle* source = SelctedBottle();
  if (!source || !switchTo) return;
  const engine::List<Element*>& s = source->Elements();
  const engine::List<Element*>& t = switchTo->Elements();

  // The board rules decide: both cells read with ids of their own (only equality matters), the run the
  // rule moves counted from the top of the source, the room the empty slots of the target.
  std::vector<engine::Color> seen;
  // Ids follow the order of asking: red, blue, red gives 1, 2, 1. One table serves both cells, so
  // equal colours get equal ids across them. A new colour beyond kMaxColors gives -1.
  auto idOf = [&seen](const engine::Color& color) {
    for (size_t i = 0; i < seen.size(); ++i) {
      if (seen[i] == color) return static_cast<int>(i) + 1;
    }
    if (seen.size() >= static_cast<size_t>(rules::kMaxColors)) return -1;
    seen.push_back(color);
    return static_cast<int>(seen.size());
  };
  std::vector<int> sourceIds, targetIds;
  int sourceCovered = 0, targetCovered = 0;
  int moving = 0;
  const int slots = static_cast<int>(s.size());
  // Cells of different or unsupported size, or ones that cannot be read, leave moving at 0 and the
  // move is refused.
  if (slots == static_cast<int>(t.size()) && slots >= 1 && slots <= rules::kMaxSlots &&
      source->ReadCell(idOf, sourceIds, sourceCovered) &&
      switchTo->ReadCell(idOf, targetIds, targetCovered)) {
    moving =
        rules::Moving(rules::Pack(sourceIds, sourceCovered), rules::Pack(targetIds, targetCovered), slots);
  }
  engine::List<Element*> run;  // topmost first
  // With 4 prisoners in the source and 2 moving, the run is s[3], s[2].
  for (int k = 0; k < moving; ++k) run.push_back(s[sourceIds.size() - 1 - static_cast<size_t>(k)]);
  engine::List<Element*> room;
  if (moving > 0) {
    // Free slots are listed from the lowest up. With 1 prisoner in a target of 4, the room is
    // t[1], t[2], t[3], so s[3] goes to t[1] and s[2] to t[2].
    for (size_t k = targetIds.size(); k < t.size(); ++k) room.push_back(t[k]);
  }

  // While an undo hands prisoners over, the slots it names must not change under it.
  bool accepted = moving > 0 && _undoHandOvers == 0;
  if (!accepted) {
    source->WrongSelect();
    source->Disselect();
    return;
  }
  source->UnHideLastElement();
  // The move belongs to the board: it ends at once when either cell goes with it (a restart).
  StartRoutine(MoveElements(run, room, switchTo), {source, switchTo});
}

void ElementSwitcher::HandOver(Element* from, Element* to, const engine::Function<void()>& landed) {
  engine::List<engine::Vector3> path;
  // Without a PathMaker the path stays empty, and the slots still change hands.
  if (PathMaker* maker = _pathMaker.Get()) path = maker->MakePath(from, to);
  engine::GameObject* drawObject = from->DrawElement() ? from->DrawElement()->gameObject() : nullptr;
  // The order matters: the flight and the colour are both read from the old slot, so it is cleared
  // last. The slots hold the new state from here on; the landing is reported separately through
  // the callback.
  from->Move(std::move(path), landed);
  to->SetDrawElement(drawObject, from->ElementColor());
  if (drawObject) drawObject->SetParent(to->gameObject(), true);
  from->clearElemet();
}

engine::Routine ElementSwitcher::MoveElements(engine::List<Element*> fromList, engine::List<Element*> toList,
                                              Bottle* toBottle) {
  HandOverLock lock(this, false);
  auto from = Weak(fromList);
  auto to = Weak(toList);
  engine::Ref<Bottle> target(toBottle);
  Turn turn;
  // The room can be larger than the run; the shorter list sets how many go and how many landings
  // the closer waits for.
  size_t count = std::min(from.size(), to.size());
  engine::Ref<ElementSwitcher> self(this);
  auto closer = DoorCloser::Create(fromList.empty() ? nullptr : fromList[0]->ParentBottle(), toBottle,
                                   static_cast<int>(count), [self] {
                                     if (ElementSwitcher* s = self.Get()) s->_onElementsMoved.Invoke();
                                   });
  if (!from.empty() && !to.empty()) {
    _onTurnMade.Invoke();
    toBottle->Select();
  }
  for (size_t k = 0; k < count; ++k) {
    // Either slot may have been destroyed during the wait of the previous round.
    if (!from[k] || !to[k]) break;
    // Each landing callback shares ownership of the closer, which keeps it alive until the flights
    // are done.
    HandOver(from[k].Get(), to[k].Get(), [closer] { closer->CloseDoors(); });
    turn.addElement(to[k].Get(), from[k].Get());
    co_await engine::WaitSeconds(kSendInterval);
  }
  // Only a complete move enters the history, because an undo follows the recorded slots directly.
  if (AllAlive(from) && AllAlive(to) && target) {
    _TurnHistory.push_back(turn);
    target->checkFull();
  }
  // The lock stays held through this wait. A move of 3 prisoners therefore blocks selection for
  // about 3 x 0.1 + 0.5 = 0.8 s.
  co_await engine::WaitSeconds(kUnlockDelay);
}

void ElementSwitcher::checkBottleFill(Bottle* bottle) {
  if (bottle) bottle->checkFull();
}

void ElementSwitcher::turnBack() {
  if (_TurnHistory.empty()) return;
  if (IsAnimationProcessing) return;  // a move or an undo is still handing prisoners over
  // A copy, because the entry is popped before the routine is given its slots.
  Turn turn = _TurnHistory.back();
  if (turn.elementsInTo().empty() || turn.elementsinFrom().empty()) {
    _TurnHistory.pop_back();
    return;
  }
  engine::List<Bottle*> checkBottles{turn.elementsInTo()[0]->ParentBottle(),
                                     turn.elementsinFrom()[0]->ParentBottle()};
  // Reached only past the early returns, so a refused undo does not use up a back turn.
  if (PlayerStat* stat = _playerStat.Get()) stat->RemoveBackTurn();
  _TurnHistory.pop_back();
  StartRoutine(MoveBackElements(turn.elementsInTo(), turn.elementsinFrom(), checkBottles),
               {checkBottles[0], checkBottles[1]});
}

engine::Routine ElementSwitcher::MoveBackElements(engine::List<Element*> fromList,
                                                  engine::List<Element*> toList,
                                                  engine::List<Bottle*> checkBottleList) {
  // Held for the whole hand-over so no move or other undo touches these slots meanwhile.
  HandOverLock lock(this, true);
  std::vector<engine::Ref<Bottle>> checkBottles;
  for (Bottle* b : checkBottleList) checkBottles.emplace_back(b);
  // Indexing the first entry relies on turnBack having turned away turns with an empty side.
  if (Bottle* b = fromList[0]->ParentBottle()) b->Select();
  if (Bottle* b = toList[0]->ParentBottle()) b->Select();
  // The last prisoner to arrive leaves first. A move of s[3] to t[1] and s[2] to t[2] is undone as
  // t[2] to s[2], then t[1] to s[3], so the old source refills from the bottom.
  std::reverse(fromList.begin(), fromList.end());
  std::reverse(toList.begin(), toList.end());
  auto from = Weak(fromList);
  auto to = Weak(toList);
  engine::Ref<ElementSwitcher> self(this);
  auto closer = DoorCloser::Create(fromList[0]->ParentBottle(), toList[0]->ParentBottle(),
                                   static_cast<int>(to.size()), [self] {
                                     if (ElementSwitcher* s = self.Get()) s->_onElementsMoved.Invoke();
                                   });
  for (size_t k = 0; k < from.size() && k < to.size(); ++k) {
    if (!from[k] || !to[k]) break;
    HandOver(from[k].Get(), to[k].Get(), [closer] { closer->CloseDoors(); });
    co_await engine::WaitSeconds(kUndoSendInterval);
  }
  // Released before the fill checks, so they already see the switcher unlocked. Unlike a move, an
  // undo adds no unlock delay.
  lock.Release();
  for (auto& b : checkBottles) {
    if (b) checkBottleFill(b.Get());
  }
}

}  // namespace velmora
