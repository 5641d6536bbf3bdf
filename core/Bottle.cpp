/*
 * Builds and runs one column of slots: creates and colours them, answers selection and judges
 * completion. createElement comes first, since colouring, completion and board reading work on the
 * slots it puts in _elements. checkFull is the step to run after a change: it stores the verdict
 * in isFull, then raises onFullUpdate or onEmptyUpdate, and BottleController listens to the
 * latter. Select and ToShowVFX rely on the stored isFull, while IsComplete and ReadCell look at
 * the slots afresh.
 */
#include "core/Bottle.h"

#include <string>
#include <vector>

#include "core/BottleController.h"
#include "core/ColorGeneratorOLD.h"
#include "core/Element.h"
#include "core/ElementSwitcher.h"
#include "core/PrefKeys.h"
#include "engine/AudioSource.h"
#include "engine/GameObject.h"
#include "engine/Handheld.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "presentation/BottleMovement.h"
#include "presentation/VFXSpiner.h"
#include "progression/GameDataManager.h"

namespace velmora {

void Bottle::Start() {
  if (BottleController* controller = FindObjectOfType<BottleController>()) {
    _emptyListener = engine::Action<Bottle*>::Bind<&BottleController::setEmpty>(controller);
    onEmptyUpdate.AddListener(_emptyListener);
  }
  if (BottleMovement* movement = GetComponent<BottleMovement>()) bottleMovement = movement;
}

void Bottle::OnDestroy() {
  if (_emptyListener) onEmptyUpdate.RemoveListener(_emptyListener);
}

// Call it once per bottle: it changes _gap in place and appends to _elements, so a second call
// would shift the spacing again and add more slots. With _gap 0.4 and four slots, a right-hand
// bottle places them at origin.x, then 0.4, 0.8 and 1.2 below it; a left-hand one flips the sign
// and goes above.
void Bottle::createElement(bool isEmty, bool isHide, int elementAmount, bool isRight) {
  _isRight = isRight;
  if (elementAmount == 5) {
    _gap -= 0.85f;
  } else if (elementAmount == 6) {
    _gap -= 1.4f;
  }
  if (!isRight) _gap = -_gap;

  if (!_spawnElement) {
    engine::Debug::LogError("Bottle: _spawnElement (slot template) is not set");
    return;
  }
  engine::GameObject* start = _startSpawnPosition.Get();
  if (!start) {
    engine::Debug::LogError("Bottle: _startSpawnPosition is not set");
    return;
  }
  // Slots run along world x whatever the bottle's rotation: from the outer end toward the doors.
  const engine::Vector3 origin = start->transform().position();
  if (elementAmount > 0) _elements.reserve(_elements.size() + static_cast<size_t>(elementAmount));
  for (int i = 0; i < elementAmount; ++i) {
    engine::GameObject* slotObject = scene()->Instantiate(_spawnElement, gameObject());
    Element* slot = slotObject ? slotObject->GetComponentExact<Element>() : nullptr;
    if (!slot) {
      engine::Debug::LogError("Bottle: the slot template has no Element");
      if (slotObject) Destroy(slotObject);
      return;
    }
    slotObject->transform().SetPosition({origin.x - _gap * static_cast<float>(i), origin.y, origin.z});
    slotObject->transform().SetRotation(engine::Quaternion::Identity());
    _elements.push_back(slot);
  }
  if (!isEmty) {
    SpawnDrawElements(isHide);
  } else {
    for (size_t i = 0; i < _elements.size(); ++i) _elements[i]->SetOrderLayer(static_cast<int>(i));
  }
}

void Bottle::SpawnDrawElements(bool isHide) {
  // An empty list is handled apart because 0 - 1 wraps in size_t. With four slots last is 3, so
  // isHide covers 0 to 2 and leaves the door slot visible.
  const size_t last = _elements.empty() ? 0 : _elements.size() - 1;
  for (size_t i = 0; i < _elements.size(); ++i) {
    _elements[i]->spawnDraw(isHide && i != last, static_cast<int>(i));
  }
}

// Searches from the door down and uncovers the first prisoner still hidden, one per call; empty
// slots and visible prisoners are passed over.
void Bottle::UnHideLastElement() {
  for (size_t i = _elements.size(); i-- > 0;) {
    Element* e = _elements[i];
    if (e->ElementColor() != ColorGeneratorOLD::NullColor() && e->IsHide()) {
      e->UnHide();
      return;
    }
  }
}

bool Bottle::Select() {
  if (isFull) return false;
  if (BottleMovement* movement = bottleMovement.Get()) movement->Select(_isRight);
  ElementSwitcher* switcher = ElementSwitcher::Instance();
  // The sound plays only for a first pick; with another bottle already selected, this one makes no
  // sound here.
  const bool nothingSelected = !switcher || switcher->SelctedBottle() == nullptr;
  if (nothingSelected) {
    if (engine::AudioSource* source = audioSource.Get()) source->Play();
  }
  return true;
}

void Bottle::Disselect() {
  if (BottleMovement* movement = bottleMovement.Get()) movement->Unselect();
}

void Bottle::WrongSelect() {
  if (BottleMovement* movement = bottleMovement.Get()) movement->WrongSelect();
}

// On false, prisoners and covered may hold part of the cell, so the caller must discard them. For
// three prisoners with only the middle one hidden, covered is 2, which counts the visible one
// under it too.
template <typename Ids>
bool Bottle::ReadCell(const engine::Function<int(const engine::Color&)>& idOf, Ids& prisoners,
                      int& covered) const {
  prisoners.clear();
  covered = 0;
  for (const Element* e : _elements) {
    if (e->ElementColor() == ColorGeneratorOLD::NullColor()) break;  // packed from the bottom
    const int id = idOf(e->ElementColor());
    if (id < 0) return false;
    prisoners.push_back(id);
    // Everything up to the highest covered prisoner counts as covered: moves stop there.
    if (e->IsHide()) covered = static_cast<int>(prisoners.size());
  }
  return true;
}
template bool Bottle::ReadCell(const engine::Function<int(const engine::Color&)>& idOf,
                               std::vector<int>& prisoners, int& covered) const;

bool Bottle::IsComplete() const {
  if (_elements.empty()) return false;
  const engine::Color c = _elements[0]->ElementColor();
  for (size_t i = 1; i < _elements.size(); ++i) {
    const engine::Color other = _elements[i]->ElementColor();
    // An all-empty column matches its own first slot, so the NullColor test is what rejects it.
    if (other != c || other == ColorGeneratorOLD::NullColor()) return false;
  }
  return true;
}

// isFull is up to date before either event, so listeners read the new state. Every call raises one
// of them, even when the verdict is the same as before.
bool Bottle::checkFull() {
  const bool full = IsComplete();
  if (full) {
    isFull = true;
    showAllElements();
    onFullUpdate.Invoke(this);
    return true;
  }
  if (isFull) HideVFX();
  isFull = false;
  onEmptyUpdate.Invoke(this);
  return false;
}

void Bottle::showAllElements() {
  for (Element* e : _elements) e->UnHide();
}

void Bottle::ToShowVFX() {
  if (!isFull) return;
  if (engine::GameObject* vfx = VFX.Get()) vfx->SetActive(true);
  PlayGatesVFX();
  if (engine::PlayerPrefs::GetInt(prefkeys::VIBRATE, 0) == 1) engine::Handheld::Vibrate();
  if (!_isRight) {
    if (engine::GameObject* vfx = VFX.Get()) {
      if (auto* spiner = vfx->GetComponent<VFXSpiner>()) spiner->SetLeftVFX();
    }
  }
}

void Bottle::PlayGatesVFX() {
  GameDataManager* wallet = GameDataManager::Instance();
  const int race = wallet ? wallet->GetSelectedRaceIndex() : 0;
  if (race < 0 || race >= static_cast<int>(_vfxGates.size())) return;
  if (engine::GameObject* gate = _vfxGates[static_cast<size_t>(race)].Get()) gate->SetActive(true);
}

void Bottle::HideVFX() {
  if (engine::GameObject* vfx = VFX.Get()) vfx->SetActive(false);
  HideGatesVFX();
}

void Bottle::HideGatesVFX() {
  // All gates go off, not just the selected race's, because the selection may have changed since
  // one was shown.
  for (auto& gate : _vfxGates) {
    if (engine::GameObject* g = gate.Get()) g->SetActive(false);
  }
}

}  // namespace velmora
