// The board as the player sees it on a 540 x 960 phone screen: the camera fits each level between the
// heads-up band and the button bar, early levels are drawn large, and every cell's collider covers its
// half-row without touching another's; the picked cell is lit and a reward rolls the coin count up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Bottle.h"
#include "core/BottleController.h"
#include "core/BottleFactory.h"
#include "core/ColorGenerator.h"
#include "core/DoorCloser.h"
#include "core/Element.h"
#include "core/ElementSwitcher.h"
#include "engine/BoxCollider2D.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/EventSystem.h"
#include "engine/FoundVector.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Physics2D.h"
#include "engine/Prefs.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/headless/HeadlessBackend.h"
#include "presentation/BoardCamera.h"
#include "presentation/CellHighlight.h"
#include "presentation/ColorSymbol.h"
#include "presentation/ElementDraw.h"
#include "progression/GameDataManager.h"
#include "progression/LevelManager.h"
#include "progression/NextLVLControll.h"
#include "progression/PlayerStat.h"
#include "rules/Board.h"
#include "scene/HeadlessGame.h"
#include "ui/ColorSymbolsOption.h"

using namespace velmora;

namespace {

struct ScreenBox {
  float x0, y0, x1, y1;  // pixels, y up
  float Width() const { return x1 - x0; }
  float Height() const { return y1 - y0; }
};

class BoardView : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::PlayerPrefs::SetString("login", "tester");  // a returning player: no login form over the board
    backend = std::make_unique<engine::HeadlessBackend>();
    engine::Screen::SetSize(540, 960);
    std::string error;
    ASSERT_TRUE(SimStart([this] { backend->Step(1); }, error)) << error;
    backend->Step(1);
    factory = engine::SceneManager::Current()->FindObjectOfType<BottleFactory>();
    ASSERT_NE(factory, nullptr);
  }
  void TearDown() override { backend.reset(); }

  void Load(int level, bool extraCell) {
    LevelManager::Instance()->LoadLevel(level);
    backend->Step(1);
    if (extraCell) {
      GameDataManager::Instance()->AddPrison(1);
      ASSERT_TRUE(factory->AddExtraBottle());
      backend->Step(1);
    }
  }

  // A cell's drawn rectangle on screen, through the main camera.
  ScreenBox CellOnScreen(Bottle* bottle) const {
    const engine::Camera* camera = engine::Camera::main();
    auto* fit = engine::SceneManager::Current()->FindObjectOfType<BoardCamera>();
    ScreenBox box{1e9f, 1e9f, -1e9f, -1e9f};
    for (float sx : {-0.5f, 0.5f}) {
      for (float sy : {-0.5f, 0.5f}) {
        const engine::Vector3 local{fit->cellCentre.x + sx * fit->cellSize.x,
                                    fit->cellCentre.y + sy * fit->cellSize.y, 0};
        const engine::Vector3 p = camera->WorldToScreenPoint(bottle->transform().TransformPoint(local));
        box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x), std::max(box.y1, p.y)};
      }
    }
    return box;
  }

  // The screen between the heads-up band and the bottom bar, in pixels.
  static ScreenBox FreeScreen() {
    const engine::Vector2 ref = engine::Canvas::Size();
    const engine::Vector2 low = engine::EventSystem::CanvasToScreen({0, 240});
    const engine::Vector2 high = engine::EventSystem::CanvasToScreen({ref.x, ref.y - 220});
    return {low.x, low.y, high.x, high.y};
  }

  std::unique_ptr<engine::HeadlessBackend> backend;
  BottleFactory* factory = nullptr;
};

TEST_F(BoardView, EveryLevelFitsBetweenTheBandsAndEarlyLevelsAreLarge) {
  struct Case {
    int level;
    bool extraCell;
    float minCellLength, minCellThickness;  // pixels on a 540 x 960 screen
  };
  const Case cases[] = {
      {1, false, 220, 64},   {1, true, 220, 64},    {2, true, 220, 64},   {5, false, 220, 64},
      {300, false, 190, 56}, {500, false, 190, 56}, {500, true, 190, 56},
  };
  const ScreenBox free = FreeScreen();
  const float edge = 16;  // clear of the phone's edge-swipe zone
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + (c.extraCell ? " with the extra cell" : ""));
    Load(c.level, c.extraCell);
    const std::vector<Bottle*> bottles = factory->Bottles();
    ASSERT_FALSE(bottles.empty());
    for (size_t i = 0; i < bottles.size(); ++i) {
      SCOPED_TRACE("cell " + std::to_string(i));
      const ScreenBox box = CellOnScreen(bottles[i]);
      EXPECT_GE(box.x0, free.x0 + edge);
      EXPECT_LE(box.x1, free.x1 - edge);
      EXPECT_GE(box.y0, free.y0);
      EXPECT_LE(box.y1, free.y1);
      EXPECT_GE(box.Width(), c.minCellLength);
      EXPECT_GE(box.Height(), c.minCellThickness);
    }
  }
}

// A screen of any shape, a phone turned mid-level and a notch: the board is fitted again between the
// bands, inside the safe area, and stays large enough to tap.
TEST_F(BoardView, TheBoardFitsScreensOfEveryShapeAndFollowsAResize) {
  struct Shape {
    const char* name;
    int width, height;
    float insets[4];  // left, top, right, bottom
  };
  const Shape shapes[] = {
      {"9:16", 540, 960, {}},       {"9:19.5 with a notch", 1170, 2532, {0, 141, 0, 102}},
      {"320 x 568", 640, 1136, {}}, {"3:4", 1536, 2048, {}},
      {"4:3", 2048, 1536, {}},      {"16:9 landscape phone", 2532, 1170, {141, 0, 141, 63}},
  };
  for (int level : {1, 500}) {
    Load(level, true);
    for (const Shape& shape : shapes) {
      SCOPED_TRACE(std::string(shape.name) + ", level " + std::to_string(level));
      engine::Screen::SetSize(shape.width, shape.height);  // as a rotation or resize mid-level does
      engine::Screen::SetSafeInsets(shape.insets[0], shape.insets[1], shape.insets[2], shape.insets[3]);
      backend->Step(1);
      const engine::Rect safe = engine::Screen::safeArea();
      const ScreenBox free = FreeScreen();
      EXPECT_GE(free.x0, safe.x - 0.5f);
      EXPECT_LE(free.x1, safe.x + safe.width + 0.5f);
      const float shortSide = static_cast<float>(std::min(shape.width, shape.height));
      for (Bottle* bottle : factory->Bottles()) {
        const ScreenBox box = CellOnScreen(bottle);
        EXPECT_GE(box.x0, free.x0);
        EXPECT_LE(box.x1, free.x1);
        EXPECT_GE(box.y0, free.y0 - 0.5f);
        EXPECT_LE(box.y1, free.y1 + 0.5f);
        EXPECT_GE(box.Height(), shortSide * 0.05f) << "too thin to tap";
      }
      // The backdrop covers the whole screen, notch included.
      auto* back =
          engine::SceneManager::Current()->Find("Background")->GetComponent<engine::SpriteRenderer>();
      const engine::Camera* camera = engine::Camera::main();
      EXPECT_GE(back->size.x, 2 * camera->orthographicSize * shape.width / shape.height - 0.01f);
      EXPECT_GE(back->size.y, 2 * camera->orthographicSize - 0.01f);
    }
    engine::Screen::SetSafeInsets(0, 0, 0, 0);
    engine::Screen::SetSize(540, 960);
    backend->Step(1);
  }
}

TEST_F(BoardView, EachCellsColliderCoversItsHalfRowAndNoPointPicksTwoCells) {
  struct Case {
    int level;
    bool extraCell;
    bool restart;
  };
  const Case cases[] = {
      {1, true, false}, {4, false, true}, {300, false, false}, {500, true, false}, {500, false, true}};
  const engine::Camera* camera = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    Load(c.level, c.extraCell);
    if (c.restart) {
      engine::GameObject* restart = engine::SceneManager::Current()->Find("RestartButton");
      ASSERT_NE(restart, nullptr);
      restart->GetComponent<engine::Button>()->onClick.Invoke();
      backend->Step(1);
    }
    camera = engine::Camera::main();
    engine::Scene& scene = *engine::SceneManager::Current();
    const std::vector<Bottle*> bottles = factory->Bottles();
    // No point of the screen lies in two colliders.
    for (int y = 0; y < engine::Screen::height(); y += 10) {
      for (int x = 0; x < engine::Screen::width(); x += 10) {
        const engine::Vector3 w =
            camera->ScreenToWorldPoint({static_cast<float>(x), static_cast<float>(y), 0});
        ASSERT_LE(engine::Physics2D::OverlapPointAll(scene, w.XY()).size(), 1u)
            << "at (" << x << ", " << y << ")";
      }
    }
    // A tap beside a cell, within its half-row, still picks it: just past its outer end, in the gap
    // toward the row below, and between its door and the middle of the board.
    const float pitch = std::fabs(factory->GapBottle().y);
    for (size_t i = 0; i < bottles.size(); ++i) {
      SCOPED_TRACE("cell " + std::to_string(i));
      auto* fit = scene.FindObjectOfType<BoardCamera>();
      const engine::Transform& t = bottles[i]->transform();
      const engine::Vector3 outer =
          t.TransformPoint({0, fit->cellCentre.y - fit->cellSize.y * 0.5f - 0.5f, 0});
      const engine::Vector3 inner =
          t.TransformPoint({0, fit->cellCentre.y + fit->cellSize.y * 0.5f + 0.3f, 0});
      const engine::Vector3 middle = t.TransformPoint({0, fit->cellCentre.y, 0});
      const float boardMiddle = fit->FittedBounds().Center().x;
      const float nearMiddle = boardMiddle + (t.position().x > boardMiddle ? 0.3f : -0.3f);
      for (engine::Vector2 p :
           {outer.XY(), inner.XY(), engine::Vector2(middle.x, middle.y - pitch * 0.45f),
            engine::Vector2(middle.x, middle.y + pitch * 0.45f), engine::Vector2(nearMiddle, middle.y)}) {
        engine::BoxCollider2D* hit = engine::Physics2D::OverlapPoint(scene, p);
        EXPECT_TRUE(hit && hit->gameObject() == bottles[i]->gameObject())
            << "at (" << p.x << ", " << p.y << ")";
      }
    }
  }
}

// A press a little below a cell, in the gap before the next row, selects that cell.
TEST_F(BoardView, APressBesideACellSelectsIt) {
  Load(1, false);
  Bottle* first = factory->Bottles()[0];
  const engine::Vector3 at = first->transform().position();
  const float pitch = std::fabs(factory->GapBottle().y);
  const engine::Vector3 screen =
      engine::Camera::main()->WorldToScreenPoint({at.x - 4, at.y - pitch * 0.42f, at.z});
  backend->TapScreen({screen.x, screen.y});
  backend->Step(1);
  auto* switcher = engine::SceneManager::Current()->FindObjectOfType<ElementSwitcher>();
  EXPECT_EQ(switcher->SelctedBottle(), first);
}

// The picked cell is lit until it is released, by a second tap or by a refused move; only one at a time.
TEST_F(BoardView, OnlyThePickedCellIsLit) {
  Load(1, false);
  const std::vector<Bottle*> bottles = factory->Bottles();
  auto lit = [&] {
    std::string out;
    for (Bottle* b : bottles) out += b->GetComponent<CellHighlight>()->IsLit() ? '1' : '0';
    return out;
  };
  auto tap = [&](int i) {
    const engine::Vector3 at = engine::Camera::main()->WorldToScreenPoint(bottles[i]->transform().position());
    backend->TapScreen({at.x, at.y});
    backend->Step(1);
  };
  EXPECT_EQ(lit(), "000");
  tap(0);
  EXPECT_EQ(lit(), "100");
  tap(0);
  EXPECT_EQ(lit(), "000");
  tap(2);
  EXPECT_EQ(lit(), "001");
  tap(2);
  EXPECT_EQ(lit(), "000");
  tap(1);
  EXPECT_EQ(lit(), "010");
  tap(0);  // a full cell refuses: the pick is released
  EXPECT_EQ(lit(), "000");
}

// A reward rolls the shown count up to the wallet's; the wallet's own label is exact all along, and a
// smaller count (spending) shows at once.
TEST_F(BoardView, TheCoinCountRollsUpToARewardAndDropsAtOnce) {
  engine::Scene& scene = *engine::SceneManager::Current();
  engine::Text* exact = scene.FindIncludingInactive("CoinsLabel")->GetComponent<engine::Text>();
  engine::Text* rolling = scene.FindIncludingInactive("CoinsLabel.Rolling")->GetComponent<engine::Text>();
  GameDataManager* wallet = GameDataManager::Instance();
  const int start = wallet->GetCoins();
  wallet->AddCoins(100);
  backend->Step(3);
  EXPECT_EQ(exact->text, std::to_string(start + 100));
  EXPECT_FALSE(exact->enabled());
  ASSERT_TRUE(rolling->enabled());
  const int midway = std::stoi(rolling->text);
  EXPECT_GT(midway, start);
  EXPECT_LT(midway, start + 100);
  backend->Step(60);
  EXPECT_TRUE(exact->enabled());
  EXPECT_FALSE(rolling->enabled());
  wallet->AddCoins(-40);
  backend->Step(1);
  EXPECT_EQ(exact->text, std::to_string(start + 60));
  EXPECT_TRUE(exact->enabled());
  EXPECT_FALSE(rolling->enabled());
}

// The colour-blind help, switched from the menu and kept in the store: every uncovered prisoner shows
// its colour's symbol, one symbol per colour; a hidden prisoner shows the question mark whatever the
// switch, and never a symbol.
TEST_F(BoardView, SymbolsFollowTheMenuSwitchAndHiddenPrisonersShowTheMark) {
  engine::Scene& scene = *engine::SceneManager::Current();
  engine::Button* button = scene.FindIncludingInactive("ColorSymbolsButton")->GetComponent<engine::Button>();
  engine::Text* caption =
      scene.FindIncludingInactive("ColorSymbolsButton.Label")->GetComponent<engine::Text>();
  EXPECT_EQ(caption->text, "Symbols: off");
  Load(500, false);  // a hidden level
  ColorGenerator* colors = ColorGenerator::colorGenerator();
  auto check = [&](bool on) {
    std::map<int, std::string> symbolOf;
    int shown = 0, hidden = 0;
    for (Bottle* b : factory->Bottles()) {
      for (Element* e : b->Elements()) {
        ElementDraw* draw = e->DrawElement();
        if (!draw) continue;
        auto* symbol = draw->GetComponent<ColorSymbol>();
        ASSERT_NE(symbol, nullptr);
        engine::GameObject* mark = symbol->_mark->gameObject();
        if (e->IsHide()) {
          ++hidden;
          EXPECT_TRUE(mark->activeInHierarchy()) << "a hidden prisoner without its question mark";
          EXPECT_FALSE(symbol->SymbolShown()) << "a hidden prisoner gives its colour away";
          continue;
        }
        EXPECT_FALSE(mark->activeInHierarchy());
        EXPECT_EQ(symbol->SymbolShown(), on);
        if (!on) continue;
        ++shown;
        const int index = colors->PaletteIndex(e->ElementColor());
        EXPECT_EQ(symbol->_symbol->sprite, ColorSymbol::SpriteFor(index));
        EXPECT_GT(symbol->_symbol->sortingOrder, draw->_NoColorSprite->sortingOrder)
            << "drawn under the body";
        symbolOf[index] = symbol->_symbol->sprite;
      }
    }
    EXPECT_GT(hidden, 0);
    if (on) {
      EXPECT_GT(shown, 1);
      std::set<std::string> distinct;
      for (const auto& entry : symbolOf) distinct.insert(entry.second);
      EXPECT_EQ(distinct.size(), symbolOf.size()) << "two colours share a symbol";
    }
  };
  check(false);
  button->onClick.Invoke();
  backend->Step(1);
  EXPECT_EQ(caption->text, "Symbols: on");
  EXPECT_EQ(engine::PlayerPrefs::GetInt(ColorSymbolsOption::PREFS_KEY, -1), 1);
  check(true);
  button->onClick.Invoke();
  backend->Step(1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(ColorSymbolsOption::PREFS_KEY, -1), 0);
  check(false);
}

// With the help on, a symbol follows its prisoner in every frame of a move: it flies with it, and the
// prisoner the move uncovers shows its own from the frame it is uncovered.
TEST_F(BoardView, SymbolsKeepUpWithAMoveFrameByFrame) {
  engine::Scene& scene = *engine::SceneManager::Current();
  scene.FindIncludingInactive("ColorSymbolsButton")->GetComponent<engine::Button>()->onClick.Invoke();
  Load(5, false);  // covered prisoners and empty cells
  ColorGenerator* colors = ColorGenerator::colorGenerator();
  rules::Board board;
  ASSERT_TRUE(factory->ReadBoard(*colors, board));
  rules::Move move;
  for (int f = 0; f < static_cast<int>(board.cells.size()) && move.from < 0; ++f) {
    for (int t = 0; t < static_cast<int>(board.cells.size()) && move.from < 0; ++t) {
      if (board.cells[static_cast<size_t>(t)].empty() && board.hidden[static_cast<size_t>(f)] > 0 &&
          rules::MoveAllowed(board, {f, t}))
        move = {f, t};
    }
  }
  ASSERT_GE(move.from, 0);
  auto tap = [&](int bottle) {
    engine::Vector2 p;
    std::string error;
    ASSERT_TRUE(SimBottleScreenPoint(bottle, p, error)) << error;
    backend->TapScreen(p);
    backend->Step(1);
  };
  auto check = [&](int frame) {
    for (ElementDraw* draw : scene.FindObjectsOfType<ElementDraw>()) {
      auto* symbol = draw->GetComponent<ColorSymbol>();
      ASSERT_NE(symbol, nullptr);
      const int index = colors->PaletteIndex(draw->color());
      if (index < 0) continue;  // an empty slot's drawing
      SCOPED_TRACE("frame " + std::to_string(frame));
      EXPECT_EQ(symbol->SymbolShown(), !draw->isHidden());
      if (symbol->SymbolShown()) {
        EXPECT_EQ(symbol->_symbol->sprite, ColorSymbol::SpriteFor(index));
        EXPECT_GT(symbol->_symbol->sortingOrder, draw->_ColorSprite->sortingOrder);
      }
    }
  };
  const int coveredBefore = board.hidden[static_cast<size_t>(move.from)];
  tap(move.from);
  tap(move.to);
  for (int frame = 0; frame < 120; ++frame) {
    check(frame);
    backend->Step(1);
  }
  ASSERT_TRUE(factory->ReadBoard(*colors, board));
  EXPECT_EQ(board.hidden[static_cast<size_t>(move.from)], coveredBefore - 1) << "the move uncovered one";
  Element* uncovered =
      factory->Bottles()[static_cast<size_t>(move.from)]
          ->Elements()[static_cast<size_t>(board.cells[static_cast<size_t>(move.from)].size() - 1)];
  ASSERT_NE(uncovered->DrawElement(), nullptr);
  EXPECT_TRUE(uncovered->DrawElement()->GetComponent<ColorSymbol>()->SymbolShown());
}

// The stored choice is back on the next launch, before the menu has ever been opened.
TEST_F(BoardView, TheSymbolsChoiceSurvivesARelaunch) {
  engine::PlayerPrefs::SetInt(ColorSymbolsOption::PREFS_KEY, 1);
  engine::SceneManager::Clear();
  std::string error;
  ASSERT_TRUE(SimStart([this] { backend->Step(1); }, error)) << error;
  backend->Step(1);
  factory = engine::SceneManager::Current()->FindObjectOfType<BottleFactory>();
  ElementDraw* first = factory->Bottles()[0]->Elements()[0]->DrawElement();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->GetComponent<ColorSymbol>()->SymbolShown());
  EXPECT_EQ(engine::SceneManager::Current()
                ->FindIncludingInactive("ColorSymbolsButton.Label")
                ->GetComponent<engine::Text>()
                ->text,
            "Symbols: on");
}

// The level-complete panel's faces keep everything they show inside their frame, the gift's share
// reads on a bar clear of Next, "No, thanks" has its place (counting down) before it shows, and the
// well-done face keeps its size and its Next button in one place with or without the extra-reward row.
TEST_F(BoardView, LevelCompleteFacesKeepTheirContentInsideTheFrame) {
  engine::Scene& scene = *engine::SceneManager::Current();
  auto obj = [&](const std::string& name) { return scene.FindIncludingInactive(name); };
  auto rect = [&](const std::string& name) { return engine::RectTransform::CanvasRectOf(obj(name)); };
  auto inside = [&](const std::string& inner, const std::string& outer) {
    const engine::Rect a = rect(inner), b = rect(outer);
    const float rim = 24;  // the panel art's frame
    EXPECT_TRUE(a.x >= b.x + rim && a.x + a.width <= b.x + b.width - rim && a.y >= b.y + rim &&
                a.y + a.height <= b.y + b.height - rim)
        << inner << " reaches out of " << outer;
  };
  auto disjoint = [&](const std::string& one, const std::string& two) {
    const engine::Rect a = rect(one), b = rect(two);
    EXPECT_TRUE(a.y >= b.y + b.height || b.y >= a.y + a.height) << one << " overlaps " << two;
  };
  struct Case {
    int level;
    bool fullGift;  // the prize level opens the gift; the others show its share
    bool extraRow;
    float wellDoneHeight;
  };
  std::vector<engine::Rect> nextLevel;
  for (const Case& c : {Case{3, false, false, 1000}, Case{5, true, true, 1000}}) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    Load(c.level, false);
    scene.FindObjectOfType<BottleController>()->_onAllFilled.Invoke();
    backend->Step(1);
    ASSERT_TRUE(obj("PrizePanel")->activeInHierarchy());
    if (c.fullGift) {
      EXPECT_FALSE(obj("PrizeNextSmallButton")->activeInHierarchy());
      ASSERT_TRUE(obj("PrizeNextSmallButton.Wait")->activeInHierarchy()) << "its place is kept";
      EXPECT_EQ(obj("PrizeNextSmallButton.Wait.Label")->GetComponent<engine::Text>()->text,
                "No, thanks in 3");
      backend->Step(61);
      EXPECT_EQ(obj("PrizeNextSmallButton.Wait.Label")->GetComponent<engine::Text>()->text,
                "No, thanks in 2");
      const engine::Rect wait = rect("PrizeNextSmallButton.Wait");
      backend->Step(static_cast<int>(NextLVLControll::SMALL_BUTTON_DELAY * 60) + 5 - 61);
      EXPECT_FALSE(obj("PrizeNextSmallButton.Wait")->activeInHierarchy());
      EXPECT_FLOAT_EQ(rect("PrizeNextSmallButton").y, wait.y) << "nothing jumps";
      ASSERT_TRUE(obj("PrizeNextSmallButton")->activeInHierarchy());
      inside("PrizeNextSmallButton", "PrizePanel");
      inside("PrizeAdsButton", "PrizePanel");
      disjoint("PrizeNextSmallButton", "PrizeAdsButton");
      obj("PrizeNextSmallButton")->GetComponent<engine::Button>()->Press();
    } else {
      const float gift = obj("PrizeGift")->GetComponent<engine::Image>()->fillAmount;
      EXPECT_NEAR(obj("PrizeBar.Fill")->GetComponent<engine::Image>()->fillAmount, gift * 1.3f, 1e-4f);
      EXPECT_NEAR(obj("PrizeBar.Fill")->GetComponent<engine::Image>()->fillAmount, 0.5f, 1e-4f);  // "50%"
      inside("PrizeNextButton", "PrizePanel");
      disjoint("PrizeBar", "PrizeNextButton");
      disjoint("PrizePercent", "PrizeNextButton");
      obj("PrizeNextButton")->GetComponent<engine::Button>()->Press();
    }
    backend->Step(1);
    ASSERT_TRUE(obj("WellDonePanel")->activeInHierarchy());
    EXPECT_EQ(obj("ExtraReward")->activeInHierarchy(), c.extraRow);
    EXPECT_FLOAT_EQ(rect("WellDonePanel").height, c.wellDoneHeight);
    inside("NextLevelButton", "WellDonePanel");
    nextLevel.push_back(rect("NextLevelButton"));
    inside("WellDone.Title", "WellDonePanel");
    disjoint("RewardText", "NextLevelButton");
    if (c.extraRow) {
      inside("ExtraReward", "WellDonePanel");
      disjoint("ExtraReward", "NextLevelButton");
      disjoint("ExtraReward", "RewardText");
    }
    obj("NextLevelButton")->GetComponent<engine::Button>()->Press();
    backend->Step(1);
  }
  ASSERT_EQ(nextLevel.size(), 2u);
  EXPECT_FLOAT_EQ(nextLevel[0].y, nextLevel[1].y) << "Next stays in one place";
  EXPECT_FLOAT_EQ(nextLevel[0].x, nextLevel[1].x);
}

}  // namespace
