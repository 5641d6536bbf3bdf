#pragma once
// The move engine: reads taps on the board, keeps the selected bottle, applies the move rule and runs
// each accepted move as a routine; keeps the move history and takes moves back.
#include "core/Turn.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Function.h"
#include "engine/List.h"

namespace velmora {

class Bottle;
class Element;
class PathMaker;
class PlayerStat;

class ElementSwitcher : public engine::Component {
 public:
  static ElementSwitcher* Instance() { return instance_; }

  // The bottle selected by the first tap of a move, or null.
  Bottle* SelctedBottle() const;

  void SubscribeOnSelect(const engine::Action<>& action) { _onSelect.AddListener(action); }
  void UnsubscribeOnSelect(const engine::Action<>& action) { _onSelect.RemoveListener(action); }
  void SubscribeOnElementsMoved(const engine::Action<>& action) { _onElementsMoved.AddListener(action); }
  void UnsubscribeOnElementsMoved(const engine::Action<>& action) { _onElementsMoved.RemoveListener(action); }

  // Raised when an accepted move starts; listeners come from the scene.
  engine::ControlEvent<> _onTurnMade;

  // Takes the last move back (the undo booster checks the back turns first). Refused while a move or
  // another undo is still handing prisoners over.
  void turnBack();
  void ClearHistory() { _TurnHistory.clear(); }
  void checkBottleFill(Bottle* bottle);

  // The move rule from the selected bottle to switchTo; public so tests and tools can drive it.
  void ElementSwitch(Bottle* switchTo);
  // Drops the selection, closing its door.
  void Disslect();

  const engine::List<Turn>& TurnHistory() const { return _TurnHistory; }
  bool undoInProgress() const { return _undoHandOvers > 0; }

  // True from the start of an accepted move until 0.5 s after it was recorded, and during an undo's
  // hand-over; no new bottle can be selected meanwhile.
  bool IsAnimationProcessing = false;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Select(Bottle* bottle);
  engine::Routine MoveElements(engine::List<Element*> from, engine::List<Element*> to, Bottle* toBottle);
  engine::Routine MoveBackElements(engine::List<Element*> from, engine::List<Element*> to,
                                   engine::List<Bottle*> checkBottles);
  void HandOver(Element* from, Element* to, const engine::Function<void()>& landed);

  // Holds the move lock (and for an undo the hand-over count) for one routine; given back when the
  // routine ends, also when it is stopped because its board went.
  class HandOverLock;

  static inline ElementSwitcher* instance_ = nullptr;
  // The selected bottle, checked through its handle so a destroyed board never leaves it dangling.
  Bottle* _selectedBottle = nullptr;
  engine::Ref<engine::Component> _selectedHandle;
  engine::List<Turn> _TurnHistory;
  engine::Ref<PathMaker> _pathMaker;
  engine::Ref<PlayerStat> _playerStat;
  engine::Event<> _onSelect;
  engine::Event<> _onElementsMoved;
  int _undoHandOvers = 0;
};

}  // namespace velmora
