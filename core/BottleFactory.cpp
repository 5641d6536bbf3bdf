/*
 * Turns level settings into a board of bottles and later extends, rebuilds or reads it. The full
 * SetSettings comes before SetLVL, because the bottle scale starts at 0; SetLVL then clears the
 * old board, prepares colours and creates the bottles one by one. Each laid-out bottle gets an
 * entry at the same index in _spawnedBottles and _spawnedHub. AddExtraBottle adds only to the
 * first list, which is how Restart leaves the extra one out. Bottles and ReadBoard work from the
 * live objects, not from the snapshots.
 */
#include "core/BottleFactory.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/Bottle.h"
#include "core/BottleController.h"
#include "core/ColorGenerator.h"
#include "core/Element.h"
#include "core/PrefKeys.h"
#include "engine/FoundVector.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "progression/PlayerStat.h"
#include "rules/Board.h"

namespace velmora {

namespace {
const engine::Vector3 kSnapshotLift{0, 1000, 0};
}

void BottleFactory::Start() {
  playerStat = FindObjectOfType<PlayerStat>();
}

PlayerStat* BottleFactory::Player() const {
  // The player may set up the first level before this component's own start.
  if (PlayerStat* p = playerStat.Get()) return p;
  return PlayerStat::Player();
}

BottleController* BottleFactory::Controller() const {
  return _bottleController.Get();
}

void BottleFactory::SetSettings(const LevelSettings& s) {
  // A level that does not fit its grid is refused whole, so the earlier settings stay: 3 in a row
  // x 2 columns hold 6, and 7 bottles are turned away.
  if (s.AmountInRow * s.ColumnAmount < s.TotalBottleAmount) {
    engine::Debug::LogError("BottleFactory: level settings refused, " + std::to_string(s.AmountInRow) +
                            " in a row x " + std::to_string(s.ColumnAmount) + " columns cannot hold " +
                            std::to_string(s.TotalBottleAmount) + " bottles");
    return;
  }
  _totalAmount = s.TotalBottleAmount;
  _amountInRow = s.AmountInRow;
  _columnAmount = s.ColumnAmount;
  _elementAmount = s.ElementAmount;
  _emptyBottlesAmount = s.EmtyBottles;
  _isHideLVL = s.IsHideLVL;
  if (engine::GameObject* anchor = _startPosition.Get()) anchor->transform().SetPosition(s.StartPosition);
  _gapBottle = s.GapBottle;
  _gapElement = s.GapElement;
  _scaleElement = s.ScaleElement;
  _scaleBottle = s.Scale;
}

void BottleFactory::SetSettings(int totalAmount) {
  if (_amountInRow > 0 && _amountInRow * _columnAmount < totalAmount) {
    // Rounds up: 8 bottles at 3 in a row give (8 + 3 - 1) / 3 = 3 columns. The columns can grow
    // here but not shrink, and the test above keeps a zero row size out of the division.
    _columnAmount = (totalAmount + _amountInRow - 1) / _amountInRow;
  }
  _totalAmount = totalAmount;
}

// Callers must have checked _startPosition, which is read here without a test. With 2 columns,
// index 3 in row 1 lands at the anchor's x minus one _gapBottle.x and its y plus one _gapBottle.y.
engine::Vector3 BottleFactory::PlaceOf(int index, int row) const {
  const engine::Vector3 anchor = _startPosition->transform().position();
  const int column = _columnAmount > 0 ? index % _columnAmount : 0;
  return {anchor.x - _gapBottle.x * static_cast<float>(column),
          anchor.y + _gapBottle.y * static_cast<float>(row), 1};
}

// The values are quarter turns about z, +90 degrees for even and -90 for odd: 0.7071068 is the
// sine and cosine of the half angle, 45 degrees.
engine::Quaternion BottleFactory::RotationOf(int index) {
  // Even bottles stand in the right-hand column and face left; odd ones mirror them.
  return index % 2 == 0 ? engine::Quaternion(0, 0, 0.7071068f, 0.7071068f)
                        : engine::Quaternion(0, 0, -0.7071068f, 0.7071068f);
}

void BottleFactory::SetLVL(bool isHideLVL) {
  // Clearing comes before the checks, so a level that is refused leaves an empty board, not the
  // old one. It also zeroes spawnedAmount, from which createElement derives each bottle's role.
  ClearLVL();
  if (_amountInRow * _columnAmount < _totalAmount) {
    engine::Debug::LogError(
        "BottleFactory: the grid (_amountInRow x _columnAmount) is too small for the level");
    return;
  }
  if (!_startPosition) {
    engine::Debug::LogError("BottleFactory: _startPosition (board anchor) is missing");
    return;
  }
  if (!_spawnPrefab) {
    engine::Debug::LogError("BottleFactory: _spawnPrefab (bottle template) is missing");
    return;
  }
  ColorGenerator* colors = ColorGenerator::colorGenerator();
  if (!colors) {
    engine::Debug::LogError("BottleFactory: no ColorGenerator in the scene");
    return;
  }
  if (!colors->setColorGenerator(_totalAmount - _emptyBottlesAmount, _elementAmount)) {
    engine::Debug::LogError("BottleFactory: level not laid out, its colours could not be prepared");
    return;
  }
  if (BottleController* controller = Controller()) {
    controller->_bottleAmount = _totalAmount - _emptyBottlesAmount;
  } else {
    engine::Debug::LogError("BottleFactory: _bottleController is not set; the level can never be won");
  }
  _spawnedBottles.reserve(static_cast<size_t>(_totalAmount));
  _spawnedHub.reserve(static_cast<size_t>(_totalAmount));
  int row = 0;
  for (int i = 0; i < _totalAmount; ++i) {
    createElement(_startPosition.Get(), isHideLVL, PlaceOf(i, row), RotationOf(i));
    // Two bottles share a row: 0 and 1 in row 0, 2 and 3 in row 1. After 6 bottles row is 3, a
    // fresh row for the extra one; after 5 it is still 2, where the extra one completes the pair.
    if (i % 2 == 1) ++row;
    ++spawnedAmount;
  }
  _yOffset = row;
}

Bottle* BottleFactory::MakeBottle(engine::GameObject* parent, engine::Vector3 position,
                                  engine::Quaternion rotation) {
  engine::GameObject* object = scene()->Instantiate(_spawnPrefab, parent);
  if (!object) return nullptr;
  object->transform().SetPosition(position);
  object->transform().SetRotation(rotation);
  object->transform().SetLocalScale(object->transform().localScale() * _scaleBottle);
  Bottle* bottle = object->GetComponentExact<Bottle>();
  if (!bottle) {
    engine::Debug::LogError("BottleFactory: the bottle template has no Bottle");
    Destroy(object);
    return nullptr;
  }
  return bottle;
}

engine::GameObject* BottleFactory::createElement(engine::GameObject* parent, bool isHide,
                                                 engine::Vector3 position, engine::Quaternion rotation) {
  engine::Debug::Log("createElement");
  Bottle* bottle = MakeBottle(parent, position, rotation);
  if (!bottle) return nullptr;
  engine::GameObject* object = bottle->gameObject();
  // Filled bottles come first: with 6 in total and 2 empty, counts 0 to 3 are filled, 4 and 5
  // empty.
  const bool isEmty = spawnedAmount >= _totalAmount - _emptyBottlesAmount;
  const bool isRight = spawnedAmount % 2 == 0;
  bottle->createElement(isEmty, isHide, _elementAmount, isRight);
  _spawnedBottles.emplace_back(object);

  // The snapshot is taken after the slots are filled, so a restart can redraw the same colours,
  // covers and numbers.
  BottleSnapshot snapshot;
  snapshot.isRight = isRight;
  snapshot.position = object->transform().position() + kSnapshotLift;
  snapshot.rotation = object->transform().rotation();
  snapshot.localScale = object->transform().localScale();
  snapshot.slots.reserve(bottle->Elements().size());
  for (Element* e : bottle->Elements())
    snapshot.slots.push_back({e->ElementColor(), e->IsHide(), e->Number()});
  _spawnedHub.push_back(std::move(snapshot));
  return object;
}

void BottleFactory::ClearLVL() {
  spawnedAmount = 0;
  _yOffset = 0;
  for (auto& b : _spawnedBottles) {
    if (engine::GameObject* o = b.Get()) Destroy(o);
  }
  _spawnedBottles.clear();
  _spawnedHub.clear();
  if (BottleController* controller = Controller()) controller->Restart();
}

bool BottleFactory::AddExtraBottle() {
  PlayerStat* player = Player();
  if (!player) {
    engine::Debug::LogError("BottleFactory: no PlayerStat, extra bottle not added");
    return false;
  }
  if (player->IsAllBottleAdded()) return false;
  if (!_startPosition || !_spawnPrefab) {
    engine::Debug::LogError("BottleFactory: extra bottle needs _startPosition and _spawnPrefab");
    return false;
  }
  engine::PlayerPrefs::SetString(prefkeys::BottleAddedOnLevel(player->CurrentLVL()), "true");
  const int i = spawnedAmount;
  Bottle* bottle = MakeBottle(_startPosition.Get(), PlaceOf(i, _yOffset), RotationOf(i));
  if (!bottle) return false;
  bottle->createElement(true, false, _elementAmount, i % 2 == 0);
  // No snapshot is stored, so the next Restart drops this bottle.
  _spawnedBottles.emplace_back(bottle->gameObject());
  player->BottleAdd();
  ++spawnedAmount;
  return true;
}

void BottleFactory::Restart() {
  engine::PlayerPrefs::Batch batch;  // the extra-bottle mark and the refilled back turns
  PlayerStat* player = Player();
  if (player) {
    engine::PlayerPrefs::SetString(prefkeys::BottleAddedOnLevel(player->CurrentLVL()), "false");
    player->RefillBackTurns();
  }
  engine::List<engine::Ref<engine::GameObject>> restored;
  // Pairs the lists by index and stops at the shorter one: with 6 snapshots and 7 bottles, the
  // extra bottle at index 6 is not rebuilt. New bottles are made while the old ones still exist,
  // since place and rotation are read from them.
  for (size_t i = 0; i < _spawnedHub.size() && i < _spawnedBottles.size(); ++i) {
    engine::GameObject* old = _spawnedBottles[i].Get();
    if (!old) continue;
    const BottleSnapshot& snapshot = _spawnedHub[i];
    Bottle* bottle =
        MakeBottle(_startPosition.Get(), old->transform().position(), old->transform().rotation());
    if (!bottle) break;
    engine::GameObject* object = bottle->gameObject();
    object->transform().SetLocalScale(snapshot.localScale);
    // Built empty, then redrawn slot by slot, so the colours come from the record and not from a
    // new draw.
    bottle->createElement(true, false, static_cast<int>(snapshot.slots.size()), snapshot.isRight);
    engine::List<Element*>& slots = bottle->Elements();
    for (size_t s = 0; s < slots.size() && s < snapshot.slots.size(); ++s) {
      const BottleSnapshot::Slot& record = snapshot.slots[s];
      slots[s]->spawnDraw(record.color, record.hidden, record.number);
    }
    restored.emplace_back(object);
  }
  for (auto& b : _spawnedBottles) {
    if (engine::GameObject* o = b.Get()) Destroy(o);
  }
  _spawnedBottles = std::move(restored);
  // Back to the count without the extra bottle, so the next one gets the same index and place
  // again.
  spawnedAmount = static_cast<int>(_spawnedBottles.size());
  if (BottleController* controller = Controller()) controller->Restart();
}

template <typename B>
engine::FoundList<B> BottleFactory::Bottles() const {
  engine::FoundList<B> out;
  for (const auto& b : _spawnedBottles) {
    if (engine::GameObject* o = b.Get()) {
      if (!o->isDestroyed()) {
        if (B* bottle = o->GetComponent<B>()) out.push_back(bottle);
      }
    }
  }
  return out;
}

template engine::FoundList<Bottle> BottleFactory::Bottles<Bottle>() const;

bool BottleFactory::ReadBoard(const ColorGenerator& colors, rules::Board& out) const {
  const std::vector<Bottle*> bottles = Bottles();
  if (bottles.empty()) return false;
  // The board is built in a local and moved out at the end, so out is untouched on every false
  // return.
  rules::Board board;
  board.slots = static_cast<int>(bottles.front()->Elements().size());
  board.cells.resize(bottles.size());
  board.hidden.resize(bottles.size());
  auto idOf = [&colors](const engine::Color& c) {
    // Palette index 0 becomes id 1, and a colour outside the palette gives -1, which makes
    // ReadCell fail.
    const int index = colors.PaletteIndex(c);
    return index < 0 ? -1 : index + 1;
  };
  for (size_t i = 0; i < bottles.size(); ++i) {
    if (!bottles[i]->ReadCell(idOf, board.cells[i], board.hidden[i])) return false;
  }
  if (!board.Valid()) return false;
  out = std::move(board);
  return true;
}

bool BottleFactory::CurrentBoard(rules::Board& out) {
  engine::Scene* scene = engine::SceneManager::Current();
  BottleFactory* factory = scene ? scene->FindObjectOfType<BottleFactory>() : nullptr;
  ColorGenerator* colors = ColorGenerator::colorGenerator();
  // The order of the tests matters: factory and colors must be known to be non-null before the
  // call uses them.
  return factory && colors && factory->ReadBoard(*colors, out);
}

}  // namespace velmora
