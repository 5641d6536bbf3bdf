#pragma once
// Lays a level out: two facing columns of bottles, the first ones filled, the last ones empty.
#include "engine/Component.h"
#include "engine/Found.h"
#include "engine/Handle.h"
#include "engine/List.h"
#include "engine/Math.h"
#include "engine/Scene.h"
#include "progression/LevelSettings.h"

namespace velmora {

class Bottle;
class BottleController;
class ColorGenerator;
class PlayerStat;

namespace rules {
struct Board;
}

// What a restart needs to rebuild one laid-out bottle. No hidden copy of the bottle is kept in the scene;
// position is the snapshot's own place, 1000 units above its bottle, out of view.
struct BottleSnapshot {
  struct Slot {
    engine::Color color;
    bool hidden = false;
    int number = 0;
  };
  engine::List<Slot> slots;
  bool isRight = false;
  engine::Vector3 position;
  engine::Quaternion rotation;
  engine::Vector3 localScale{1, 1, 1};
};

class BottleFactory : public engine::Component {
 public:
  // Editor data.
  engine::PooledTemplate _spawnPrefab;
  engine::Ref<engine::GameObject> _startPosition;
  engine::Ref<BottleController> _bottleController;

  void SetSettings(const LevelSettings& levelSettings);
  void SetSettings(int totalAmount);
  void SetLVL(bool isHideLVL);
  bool AddExtraBottle();
  void Restart();

  const engine::List<engine::Ref<engine::GameObject>>& SpawnedBottles() const { return _spawnedBottles; }
  // The live bottles in creation order (the extra bottle last); gone ones are skipped. A std::vector of
  // them, named through engine/Found.h: a source that calls this includes "engine/FoundVector.h".
  template <typename B = Bottle>
  engine::FoundList<B> Bottles() const;
  // The board on the screen as a rules board: the cells in creation order (the extra cell last), a
  // colour's id its palette index plus one. False when there are no cells, a prisoner's colour is not
  // in the palette or the board is larger than the rules hold.
  bool ReadBoard(const ColorGenerator& colors, rules::Board& out) const;
  // The same for the board of the running scene; false when there is none yet.
  static bool CurrentBoard(rules::Board& out);
  const engine::List<BottleSnapshot>& SpawnedHub() const { return _spawnedHub; }
  int SpawnedAmount() const { return spawnedAmount; }
  int YOffset() const { return _yOffset; }
  int TotalAmount() const { return _totalAmount; }
  int EmptyBottlesAmount() const { return _emptyBottlesAmount; }
  int ColumnAmount() const { return _columnAmount; }
  int ElementAmount() const { return _elementAmount; }
  engine::Vector2 GapBottle() const { return _gapBottle; }
  float ScaleBottle() const { return _scaleBottle; }

 protected:
  void Start() override;

 private:
  void ClearLVL();
  engine::GameObject* createElement(engine::GameObject* parent, bool isHide, engine::Vector3 position,
                                    engine::Quaternion rotation);
  // The new cell's Bottle (its object is the cell), or null when none could be made.
  Bottle* MakeBottle(engine::GameObject* parent, engine::Vector3 position, engine::Quaternion rotation);
  engine::Vector3 PlaceOf(int index, int row) const;
  static engine::Quaternion RotationOf(int index);
  PlayerStat* Player() const;
  BottleController* Controller() const;

  engine::Ref<PlayerStat> playerStat;
  int _totalAmount = 6;
  int _emptyBottlesAmount = 2;
  int _amountInRow = 3;
  int _columnAmount = 2;
  engine::List<engine::Ref<engine::GameObject>> _spawnedBottles;
  engine::List<BottleSnapshot> _spawnedHub;
  int spawnedAmount = 0;
  int _yOffset = 0;
  int _elementAmount = 4;
  bool _isHideLVL = false;
  engine::Vector2 _gapBottle{0, 0};
  float _gapElement = 0;
  float _scaleElement = 0;
  float _scaleBottle = 0;
};

}  // namespace velmora
