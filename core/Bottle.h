#pragma once
// One prison cell: a column of slots, bottom (index 0) to the door (top index).
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Function.h"
#include "engine/Handle.h"
#include "engine/List.h"
#include "engine/Scene.h"

namespace engine {
class AudioSource;
}

namespace velmora {

class BottleMovement;
class Element;

class Bottle : public engine::Component {
 public:
  // Editor data (set by the bottle template).
  engine::Ref<BottleMovement> bottleMovement;
  engine::PooledTemplate _spawnElement;
  engine::Ref<engine::GameObject> _startSpawnPosition;
  engine::Ref<engine::AudioSource> audioSource;
  engine::Ref<engine::GameObject> VFX;
  engine::List<engine::Ref<engine::GameObject>> _vfxGates;
  float _gap = 0.4f;

  // Written only by checkFull.
  bool isFull = false;

  engine::Event<Bottle*> onFullUpdate;
  engine::Event<Bottle*> onEmptyUpdate;

  void createElement(bool isEmty, bool isHide, int elementAmount, bool isRight);
  void SpawnDrawElements(bool isHide);
  void UnHideLastElement();
  bool Select();
  void Disselect();
  void WrongSelect();
  bool checkFull();
  // Every slot holds a prisoner of one colour, as it stands now (checkFull records it in isFull).
  bool IsComplete() const;

  void ToShowVFX();
  void HideVFX();
  void PlayGatesVFX();
  void HideGatesVFX();

  // The cell as the board rules see it: the prisoners' colour ids bottom first (`idOf` names a colour,
  // -1 when it cannot) and how many at the bottom are covered, up to the highest covered one. False
  // when a colour has no id. `Ids` is a std::vector<int> (a rules board's cell), made in Bottle.cpp.
  template <typename Ids>
  bool ReadCell(const engine::Function<int(const engine::Color&)>& idOf, Ids& prisoners, int& covered) const;

  engine::List<Element*>& Elements() { return _elements; }
  const engine::List<Element*>& Elements() const { return _elements; }
  bool isRight() const { return _isRight; }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void showAllElements();

  engine::List<Element*> _elements;
  bool _isRight = false;
  engine::Action<Bottle*> _emptyListener;
};

}  // namespace velmora
