// Board model, layout, colour distribution and the fill counter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Bottle.h"
#include "core/BottleController.h"
#include "core/BottleFactory.h"
#include "core/ColorGenerator.h"
#include "core/ColorGeneratorOLD.h"
#include "core/Element.h"
#include "engine/AudioSource.h"
#include "engine/FoundVector.h"
#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/headless/HeadlessBackend.h"
#include "presentation/BottleMovement.h"
#include "presentation/ElementDraw.h"
#include "presentation/ElementsMovement.h"
#include "progression/PlayerStat.h"
#include "scene/GameData.h"

using namespace velmora;
using engine::Color;
using engine::Vector3;

namespace {

// A function that returns a value can't use the ASSERT_ macros, so a failed load is reported
// through EXPECT_TRUE with its error text and the test goes on with whatever colours were read.
engine::List<Color> Palette() {
  std::vector<PaletteEntry> palette;
  std::string error;
  EXPECT_TRUE(LoadPalette(DataFile("palette.json"), palette, error)) << error;
  const std::vector<Color> colors = PaletteColors(palette);
  return engine::List<Color>(colors.begin(), colors.end());
}

// The few objects a layout needs, with the bottle geometry of the real template.
class BoardRig : public ::testing::Test {
 protected:
  // The log sink goes in before the scene is built, so messages written during the build are
  // caught too. The factory gets its bottles through a callback into MakeBottle; the callback
  // holds `this`, which works because the scene that owns the factory is a member of the same
  // fixture.
  void SetUp() override {
    engine::Debug::AddSink(&log);
    scene.Build([&] {
      player = scene.CreateObject("Player")->AddComponent<PlayerStat>();
      colors = scene.CreateObject("Colors")->AddComponent<ColorGenerator>();
      colors->_colors = Palette();
      controller = scene.CreateObject("Controller")->AddComponent<BottleController>();
      factory = scene.CreateObject("Factory")->AddComponent<BottleFactory>();
      factory->_startPosition = scene.CreateObject("Anchor");
      factory->_bottleController = controller;
      factory->_spawnPrefab = [this](engine::GameObject* parent) { return MakeBottle(parent); };
    });
  }
  // The sink was registered by address and `log` is destroyed before `scene`, so it has to come
  // off here, while both still exist.
  void TearDown() override { engine::Debug::RemoveSink(&log); }

  // Builds a bottle without slots. Spawning is nested: createElement calls _spawnElement for its
  // slots, and each slot holds its own callback for the prisoner's drawing, so a slot can stay
  // without one. The callbacks capture the fixture, so the bottle must not outlive it.
  engine::GameObject* MakeBottle(engine::GameObject* parent) {
    engine::GameObject* root = scene.CreateObject("Bottle", parent);
    root->AddComponent<BottleMovement>();
    Bottle* bottle = root->AddComponent<Bottle>();
    bottle->_gap = 3.2f;
    engine::GameObject* start = root->CreateChild("StartSpawn");
    // Local -y becomes the outward direction once the bottle is turned: with kRight at x = 16 the
    // point lands at 16 + 4.8 = 20.8, with kLeft at x = -16 it lands at -20.8.
    start->transform().SetLocalPosition({0, -4.8f, 0});
    bottle->_startSpawnPosition = start;
    bottle->_spawnElement = [this](engine::GameObject* p) {
      engine::GameObject* slot = scene.CreateObject("Slot", p);
      slot->AddComponent<ElementsMovement>();
      slot->AddComponent<Element>()->_prefabToSpawn = [this](engine::GameObject* s) {
        engine::GameObject* draw = scene.CreateObject("Prisoner", s);
        draw->AddComponent<ElementDraw>();
        return draw;
      };
      return slot;
    };
    return root;
  }

  // Returns a copy, so a list taken earlier doesn't show bottles added or replaced later; tests
  // call this again after each change of the board.
  std::vector<Bottle*> Bottles() const { return factory->Bottles(); }
  static std::vector<Color> ColorsOf(Bottle* b) {
    std::vector<Color> out;
    for (Element* e : b->Elements()) out.push_back(e->ElementColor());
    return out;
  }
  static std::vector<bool> HiddenOf(Bottle* b) {
    std::vector<bool> out;
    for (Element* e : b->Elements()) out.push_back(e->IsHide());
    return out;
  }

  engine::Scene scene{"Board"};
  engine::MemoryLogSink log;
  // Set in SetUp and not owned here: these components belong to objects of `scene`.
  PlayerStat* player = nullptr;
  ColorGenerator* colors = nullptr;
  BottleController* controller = nullptr;
  BottleFactory* factory = nullptr;
};

// Marks a slot that holds no prisoner; tests compare with it to tell empty slots from filled ones.
const Color kNull = ColorGeneratorOLD::NullColor();
// Quarter turns about z, +90 degrees for the right column and -90 for the left; 0.7071068 is the
// sine and cosine of the half angle, 45 degrees.
const engine::Quaternion kRight(0, 0, 0.7071068f, 0.7071068f);
const engine::Quaternion kLeft(0, 0, -0.7071068f, 0.7071068f);

TEST_F(BoardRig, LevelOneLaysOutTwoFacingColumnsAndItsExtraBottle) {
  // The layout is done inside this call, so the bottles can be read at once without running a
  // frame.
  player->setCurrentLVL(1);
  std::vector<Bottle*> b = Bottles();
  ASSERT_EQ(b.size(), 3u);
  // Bottles alternate right and left, and each pair drops 6 units: 0.7 for the first row, 0.7 - 6
  // = -5.3 for the second. The third bottle therefore leaves the left place of row 1 open, which
  // the extra bottle takes below.
  const Vector3 expected[3] = {{16, 0.7f, 1}, {-16, 0.7f, 1}, {16, -5.3f, 1}};
  const bool right[3] = {true, false, true};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Vector3::Approximately(b[i]->transform().position(), expected[i]));
    EXPECT_EQ(b[i]->transform().rotation(), right[i] ? kRight : kLeft);
    EXPECT_EQ(b[i]->isRight(), right[i]);
    ASSERT_EQ(b[i]->Elements().size(), 4u);
    for (Element* e : b[i]->Elements()) {
      // Only the last bottle is dealt empty, and an empty slot has both the null colour and no
      // drawing.
      EXPECT_EQ(e->ElementColor() == kNull, i == 2);
      EXPECT_EQ(e->DrawElement() == nullptr, i == 2);
    }
  }
  EXPECT_EQ(factory->YOffset(), 1);
  // The controller's target counts the two filled bottles, not the three on the board.
  EXPECT_EQ(controller->BottleAmount(), 2);
  EXPECT_EQ(log.Count("createElement"), 3);
  for (size_t i = 0; i < 3; ++i) {
    // The hub records a bottle 1000 units above its place on the board, so the offset is added
    // before comparing.
    EXPECT_TRUE(Vector3::Approximately(factory->SpawnedHub()[i].position, expected[i] + Vector3(0, 1000, 0)));
  }

  ASSERT_TRUE(factory->AddExtraBottle());
  b = Bottles();
  ASSERT_EQ(b.size(), 4u);
  EXPECT_TRUE(Vector3::Approximately(b[3]->transform().position(), {-16, -5.3f, 1}));
  EXPECT_EQ(b[3]->transform().rotation(), kLeft);
  EXPECT_FALSE(b[3]->isRight());
  EXPECT_EQ(engine::PlayerPrefs::GetString("BottleAddedOnLVL1"), "true");
  // One extra bottle per level: the second request returns false and the board stays at four.
  EXPECT_FALSE(factory->AddExtraBottle());
  EXPECT_EQ(Bottles().size(), 4u);
}

TEST_F(BoardRig, FourBottlesOpenANewRowForTheExtraBottle) {
  player->setCurrentLVL(2);
  EXPECT_EQ(factory->YOffset(), 2);
  ASSERT_TRUE(factory->AddExtraBottle());
  Bottle* extra = Bottles().back();
  // Rows 0 and 1 are both taken, so the extra bottle starts row 2 on the right: 0.7 - 2 * 6 =
  // -11.3.
  EXPECT_TRUE(Vector3::Approximately(extra->transform().position(), {16, -11.3f, 1}));
  EXPECT_TRUE(extra->isRight());
  for (Element* e : extra->Elements()) EXPECT_EQ(e->ElementColor(), kNull);
}

TEST_F(BoardRig, RestartGivesBackTheLaidOutBoardWithoutTheExtraBottle) {
  player->setCurrentLVL(5);  // hidden level
  std::vector<std::vector<Color>> before;
  std::vector<std::vector<bool>> hiddenBefore;
  // Colours and flags are copied out by value, because the bottles themselves are changed and then
  // rebuilt below.
  for (Bottle* b : Bottles()) {
    before.push_back(ColorsOf(b));
    hiddenBefore.push_back(HiddenOf(b));
  }
  // Change the board: uncover one prisoner, empty one slot, add the extra bottle, spend back turns.
  Bottles()[0]->Elements()[2]->UnHide();
  Bottles()[1]->Elements()[3]->clearElemet();
  ASSERT_TRUE(factory->AddExtraBottle());
  player->RemoveBackTurn();
  player->RemoveBackTurn();

  factory->Restart();
  // The rebuilt board is looked at after one fixed step, and the bottles are fetched anew rather
  // than through earlier pointers.
  scene.Frame(engine::Time::kFixedStep);
  std::vector<Bottle*> after = Bottles();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ColorsOf(after[i]), before[i]);
    EXPECT_EQ(HiddenOf(after[i]), hiddenBefore[i]);
    EXPECT_EQ(after[i]->isRight(), i % 2 == 0);
    for (size_t s = 0; s < after[i]->Elements().size(); ++s) {
      Element* e = after[i]->Elements()[s];
      EXPECT_EQ(e->Number(), static_cast<int>(s));
      EXPECT_EQ(e->DrawElement() == nullptr, e->ElementColor() == kNull);
      // Empty slots have no drawing, so the match between the drawing's cover and the slot's flag
      // is checked only where one exists.
      if (e->DrawElement()) {
        EXPECT_EQ(e->DrawElement()->isHidden(), e->IsHide());
      }
    }
  }
  // Two turns were spent above, so a full 5 shows that the restart hands them back.
  EXPECT_EQ(player->BackTurnAmount(), 5);
  EXPECT_EQ(engine::PlayerPrefs::GetString("BottleAddedOnLVL5"), "false");
  EXPECT_TRUE(factory->AddExtraBottle());  // usable again after a restart
}

TEST_F(BoardRig, GridTooSmallForTheRecordIsRefusedAndTheOldSettingsStay) {
  player->setCurrentLVL(1);
  LevelSettings bad(7, 3, 2, 4, 2, 1, {16, 0.7f, 0}, {32, -6}, -3, 1);
  factory->SetSettings(bad);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "cannot hold 7 bottles"));
  // Still level 1's three bottles: the refused settings replaced nothing, and the layout that
  // follows is built from the old ones.
  EXPECT_EQ(factory->TotalAmount(), 3);
  factory->SetLVL(false);
  EXPECT_EQ(Bottles().size(), 3u);
}

TEST_F(BoardRig, SlotsRunFromTheOuterEndTowardTheMiddleOnBothSides) {
  struct Case {
    int slots;
    float step;
  };
  // More slots sit closer together so that the column keeps roughly its length. Four slots span 3
  // * 3.2 = 9.6, five span 4 * 2.35 = 9.4 and six span 5 * 1.8 = 9.
  for (Case c : {Case{4, 3.2f}, Case{5, 3.2f - 0.85f}, Case{6, 3.2f - 1.4f}}) {
    for (bool right : {true, false}) {
      SCOPED_TRACE(std::to_string(c.slots) + (right ? " right" : " left"));
      engine::GameObject* object = MakeBottle(nullptr);
      // With no parent, the bottle's pose is its world pose. It is placed and turned before
      // createElement makes the slots.
      object->transform().SetPosition({right ? 16.f : -16.f, 2, 1});
      object->transform().SetRotation(right ? kRight : kLeft);
      Bottle* bottle = object->GetComponent<Bottle>();
      bottle->createElement(true, false, c.slots, right);
      ASSERT_EQ(bottle->Elements().size(), static_cast<size_t>(c.slots));
      const Vector3 slot0 = bottle->_startSpawnPosition->transform().position();
      // The start point sits 4.8 toward the bottle's outer end.
      EXPECT_NEAR(slot0.x, right ? 20.8f : -20.8f, 1e-4);
      for (int i = 0; i < c.slots; ++i) {
        const Vector3 p = bottle->Elements()[i]->transform().position();
        // Slot numbers grow toward x = 0. On the right, four slots stand at 20.8, 17.6, 14.4 and
        // 11.2; the left side mirrors them.
        EXPECT_NEAR(p.x, slot0.x + (right ? -1.f : 1.f) * c.step * i, 1e-4);
        EXPECT_NEAR(p.y, slot0.y, 1e-4);
        // The bottle lies on its side, but its slots keep an upright world rotation.
        EXPECT_EQ(bottle->Elements()[i]->transform().rotation(), engine::Quaternion::Identity());
        EXPECT_EQ(bottle->Elements()[i]->Number(), i);
        EXPECT_FALSE(bottle->Elements()[i]->IsHide());
      }
    }
  }
}

TEST_F(BoardRig, HiddenLevelsCoverAllButTheTopPrisoner) {
  player->setCurrentLVL(10);
  std::vector<Bottle*> b = Bottles();
  // Filled bottles come first in the list and empty ones last, so an index below this count means
  // a filled bottle.
  const int filled = factory->TotalAmount() - factory->EmptyBottlesAmount();
  for (int i = 0; i < static_cast<int>(b.size()); ++i) {
    std::vector<bool> hidden = HiddenOf(b[i]);
    for (size_t s = 0; s < hidden.size(); ++s) {
      // The highest slot is the top one: with four slots, 0 to 2 are covered and 3 is shown. Empty
      // bottles have nothing covered.
      EXPECT_EQ(hidden[s], i < filled && s + 1 < hidden.size()) << i << "/" << s;
      if (Element* e = b[i]->Elements()[s]; e->DrawElement()) {
        EXPECT_EQ(e->DrawElement()->isHidden(), hidden[s]);
      }
    }
  }
  player->setCurrentLVL(11);
  for (Bottle* bottle : Bottles()) {
    for (bool h : HiddenOf(bottle)) EXPECT_FALSE(h);
  }
}

TEST_F(BoardRig, LevelOneDealsTheSameHandMadeBoardEveryTime) {
  for (int run = 0; run < 2; ++run) {
    player->setCurrentLVL(1);
    // The chosen colours are read again in each run, so the test fixes their arrangement and not
    // which palette entries they are.
    ASSERT_EQ(colors->SelectedColors().size(), 2u);
    const Color a = colors->SelectedColors()[0];
    const Color bc = colors->SelectedColors()[1];
    const std::vector<Color> board = {bc, bc, a, a};
    EXPECT_EQ(ColorsOf(Bottles()[0]), board);
    EXPECT_EQ(ColorsOf(Bottles()[1]), board);
  }
}

TEST_F(BoardRig, ABoardIsFixedByTheLevelNumber) {
  player->setCurrentLVL(37);
  std::vector<std::vector<Color>> first;
  for (Bottle* b : Bottles()) first.push_back(ColorsOf(b));
  // Dealing another level in between makes sure the second deal of 37 can't come from a kept board
  // or from where the generator happened to stop.
  player->setCurrentLVL(38);
  player->setCurrentLVL(37);
  std::vector<std::vector<Color>> second;
  for (Bottle* b : Bottles()) second.push_back(ColorsOf(b));
  EXPECT_EQ(first, second);

  // Pinned deal: a change of generator, seed or draw rule would deal other boards on some platform.
  std::vector<int> indices;
  // Palette indices keep the expected deal short and readable. The 35 entries are seven colours
  // five times each, read bottle by bottle, so the first bottle holds 7, 1, 0, 1, 7.
  for (Color c : colors->ColorList()) indices.push_back(colors->PaletteIndex(c));
  const std::vector<int> pinned = {7, 1, 0, 1, 7, 9, 7,  7,  1, 2,  9, 2, 1,  11, 9, 0, 9, 8,
                                   0, 2, 9, 8, 8, 0, 11, 11, 2, 11, 8, 0, 11, 1,  2, 8, 7};
  EXPECT_EQ(indices, pinned);
}

TEST_F(BoardRig, APaletteTooSmallForTheLevelStopsTheLayout) {
  // One colour short of the 11 needed. The layout has to stop before it makes a bottle, so no
  // half-dealt board is left.
  colors->_colors.resize(10);
  player->setCurrentLVL(151);  // T4: 11 colours
  EXPECT_TRUE(Bottles().empty());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "needs 11 colours but the palette (_colors) holds 10"));
}

TEST(ColorGeneratorDeal, NoLevelStartsWithACompleteBottleAndTheLastEntryStays) {
  engine::Scene scene;
  ColorGenerator* colors = scene.CreateObject("Colors")->AddComponent<ColorGenerator>();
  colors->_colors = Palette();
  for (int level = 1; level <= 500; ++level) {
    SCOPED_TRACE(level);
    const LevelSettings s = PlayerStat::SettingsForLevel(level);
    // One colour for each filled bottle.
    const int colorsAmount = s.TotalBottleAmount - s.EmtyBottles;
    ASSERT_TRUE(colors->setColorGenerator(colorsAmount, s.ElementAmount, level));
    const engine::List<Color>& list = colors->ColorList();
    ASSERT_EQ(list.size(), static_cast<size_t>(colorsAmount * s.ElementAmount));
    // The list is cut into consecutive runs of ElementAmount, one per bottle: with four slots,
    // bottle 2 is entries 8 to 11. Level 1 has a fixed board with a test of its own.
    for (int k = 0; k < colorsAmount && level != 1; ++k) {
      bool allSame = true;
      for (int j = 1; j < s.ElementAmount; ++j)
        allSame = allSame && list[k * s.ElementAmount + j] == list[k * s.ElementAmount];
      EXPECT_FALSE(allSame) << "bottle " << k;
    }
    // Every colour as many times as a bottle has slots.
    for (Color c : colors->SelectedColors()) {
      int count = 0;
      for (Color e : list) count += e == c;
      EXPECT_EQ(count, s.ElementAmount);
    }
    // Level 1 ends on its first selected colour, as its bottles are dealt second, second, first,
    // first, so this rule can't hold there.
    if (level != 1) {
      EXPECT_EQ(list.back(), colors->SelectedColors().back());
    }
    // The palette's last colour is only picked when every colour is.
    const Color last = colors->_colors.back();
    // When a level needs as many colours as the palette has, the last one must be picked, so the
    // check applies only below that.
    if (colorsAmount < static_cast<int>(colors->_colors.size())) {
      for (Color c : colors->SelectedColors()) EXPECT_NE(c, last);
    }
  }
  // A level of all 13 colours uses the whole palette, the last colour last.
  ASSERT_TRUE(colors->setColorGenerator(13, 4, 77));
  EXPECT_EQ(colors->SelectedColors().back(), colors->_colors.back());
  EXPECT_EQ(colors->GetColor(), colors->ColorList()[0]);
}

class BottleCases : public BoardRig {
 protected:
  // Makes a loose bottle, not known to the factory, from palette indices given from slot 0 up; a
  // negative index leaves the slot empty. `hidden` may be shorter than `palette`, and slots past
  // its end are uncovered.
  Bottle* Make(const std::vector<int>& palette, const std::vector<bool>& hidden = {}) {
    engine::GameObject* object = MakeBottle(nullptr);
    Bottle* bottle = object->GetComponent<Bottle>();
    bottle->createElement(true, false, static_cast<int>(palette.size()), true);
    for (size_t i = 0; i < palette.size(); ++i) {
      const Color c = palette[i] < 0 ? kNull : colors->_colors[palette[i]];
      bottle->Elements()[i]->spawnDraw(c, i < hidden.size() && hidden[i], static_cast<int>(i));
    }
    return bottle;
  }
};

TEST_F(BottleCases, FillTestNeedsOneColourInEverySlot) {
  struct Case {
    std::vector<int> slots;
    bool full;
  };
  // Four empty slots also share one value, the null colour, yet must not count as full.
  for (const Case& c : {Case{{0, 0, 0, 0}, true}, Case{{0, 0, 0, -1}, false}, Case{{-1, -1, -1, -1}, false},
                        Case{{0, 0, 1, 0}, false}}) {
    // Two prisoners start covered, so the full case also shows that checkFull uncovers them.
    Bottle* b = Make(c.slots, {true, true, false, false});
    EXPECT_EQ(b->checkFull(), c.full);
    EXPECT_EQ(b->isFull, c.full);
    if (c.full) {
      for (bool h : HiddenOf(b)) EXPECT_FALSE(h);  // a completed bottle shows every prisoner
    }
  }
}

TEST_F(BottleCases, UncoveringTakesTheHighestHiddenPrisoner) {
  Bottle* b = Make({0, 1, 2, 2}, {true, true, false, false});
  // Slots 0 and 1 are covered; slot 1 is the higher, so it opens and slot 0 stays covered. The
  // calls on a bottle with nothing covered and on an empty one change nothing.
  b->UnHideLastElement();
  EXPECT_EQ(HiddenOf(b), (std::vector<bool>{true, false, false, false}));
  Bottle* visible = Make({0, 1, 2, 2});
  visible->UnHideLastElement();
  EXPECT_EQ(HiddenOf(visible), (std::vector<bool>(4, false)));
  Bottle* empty = Make({-1, -1, -1, -1});
  empty->UnHideLastElement();
  EXPECT_EQ(HiddenOf(empty), (std::vector<bool>(4, false)));
  b->Elements()[0]->clearElemet();
  EXPECT_TRUE(b->Elements()[0]->IsHide());  // clearing keeps the flag
}

TEST_F(BottleCases, AFullBottleRefusesSelection) {
  engine::HeadlessBackend backend;
  Bottle* b = Make({3, 3, 3, 3});
  Bottle* open = Make({3, 2, 3, 3});
  for (Bottle* x : {b, open}) {
    x->audioSource = x->gameObject()->AddComponent<engine::AudioSource>();
    x->audioSource->clip = "select";
  }
  scene.Frame(engine::Time::kFixedStep);
  // Taking the sounds empties the backend's list, so what is read below comes from Select alone.
  backend.TakeSounds();
  ASSERT_TRUE(b->checkFull());
  EXPECT_FALSE(b->Select());
  EXPECT_TRUE(backend.TakeSounds().empty());
  EXPECT_TRUE(open->Select());
  EXPECT_EQ(backend.TakeSounds(), std::vector<std::string>{"select"});
}

TEST_F(BottleCases, TheLevelIsWonWhenTheLastFillIsReported) {
  scene.Frame(engine::Time::kFixedStep);
  controller->_bottleAmount = 3;
  int won = 0;
  controller->_onAllFilled.AddListener([&] { ++won; });
  Bottle* b1 = Make({0, 0, 0, 0});
  Bottle* b2 = Make({1, 1, 1, 1});
  Bottle* b3 = Make({2, 2, 2, 2});
  scene.Frame(engine::Time::kFixedStep);  // bottles start: setEmpty becomes their listener
  controller->setFull(b1);
  controller->setFull(b2);
  // Each report short of the target of three logs this line once, hence two after b1 and b2.
  EXPECT_EQ(log.Count("Не все заполнены"), 2);
  // An undo that empties b2 takes it off the count.
  b2->Elements()[3]->clearElemet();
  // checkFull does more than answer: when it finds the bottle no longer full, the controller drops
  // it, taking the count from 2 to 1.
  EXPECT_FALSE(b2->checkFull());
  EXPECT_EQ(controller->FilledCount(), 1);
  controller->setFull(b3);
  EXPECT_EQ(won, 0);
  // The count goes 1, then 2 with b3, then 3 here, which fires the win once. setFull goes by the
  // report and doesn't look at the slots again: b2 still has its top slot cleared.
  controller->setFull(b2);
  EXPECT_EQ(won, 1);
  controller->Restart();
  EXPECT_EQ(controller->FilledCount(), 0);
}

}  // namespace
