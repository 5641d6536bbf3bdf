#include "scene/HudAssembly.h"

#include <string>
#include <utility>

#include "boosters/BottleAdder.h"
#include "boosters/BottleCounter.h"
#include "boosters/MenuEnable.h"
#include "boosters/TotalStat.h"
#include "core/BottleController.h"
#include "core/ElementSwitcher.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/ScrollRect.h"
#include "engine/Text.h"
#include "progression/ExtraRewardControl.h"
#include "progression/ItemPrizeWidget.h"
#include "progression/LevelManager.h"
#include "progression/NextLVLControll.h"
#include "progression/PlayerStat.h"
#include "progression/Rewarder.h"
#include "scene/ScreenLayout.h"
#include "scene/UiKit.h"
#include "services/AdsAddCoins.h"
#include "ui/Alert.h"
#include "ui/CoinCounter.h"
#include "ui/ColorSymbolsOption.h"
#include "ui/LVLsPanel.h"
#include "ui/LVLsUIelement.h"
#include "ui/LockedLevelFeedback.h"
#include "ui/LvlUI.h"
#include "ui/MainMenuUI.h"
#include "ui/MenuDismiss.h"
#include "ui/MoneyTextUI.h"
#include "ui/PanelLayout.h"
#include "ui/SplashImageControl.h"
#include "ui/StepPenaltyNote.h"
#include "ui/stepCounterUI.h"

namespace velmora {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;
using namespace ui;

const Color kListBack = ui::kBack;
const Color kStarGold{1.0f, 0.78f, 0.16f, 1};
const Color kGiftColour{0.93f, 0.36f, 0.42f, 1};

// The level list grid: five entries a row.
constexpr int kListColumns = 5;
constexpr float kListCell = 200;
constexpr float kListEntry = 168;
constexpr float kListPadding = 40;  // the corner marks reach past their entry: room for them at the edges

// A band along the top (edge 1) or the bottom (edge 0) of its parent.
GameObject* Band(GameObject* parent, const std::string& name, float edge, float height) {
  GameObject* object = parent->CreateChild(name);
  auto* rect = object->AddComponent<engine::RectTransform>();
  rect->anchorMin = {0, edge};
  rect->anchorMax = {1, edge};
  rect->pivot = {0.5f, edge};
  rect->sizeDelta = {0, height};
  return object;
}

engine::Button* RoundButton(GameObject* parent, const std::string& name, float slot,
                            const std::string& icon) {
  GameObject* object = Node(parent, name, {slot, BOTTOM_BUTTON_ANCHOR_Y}, {0, 0}, {170, 170});
  Picture(object, "ui_button_round", Color{0.56f, 0.38f, 0.84f, 1});  // white glyphs need a coloured disc
  auto* button = object->AddComponent<engine::Button>();
  GameObject* glyph = Node(object, name + ".Icon", kCentre, {0, 0}, {110, 110});
  Picture(glyph, icon, kWhite, false);
  return button;
}

int LiveChildren(const GameObject* parent) {
  int count = 0;
  for (const auto& child : parent->children()) {
    if (!child->isDestroyed()) ++count;
  }
  return count;
}

// Header / footer: the top and bottom bands of the heads-up display, drawn beneath every button.
void BuildBands(GameObject* canvas) {
  GameObject* back = Canvas(canvas, "HudBands", -1);
  Picture(Band(back, "TopBar", 1, 220), "ui_hud_bar", kWhite, false);
  // The bottom bar sits on the banner's strip.
  GameObject* bottom = Band(back, "BottomBar", 0, 240);
  bottom->GetComponent<engine::RectTransform>()->anchoredPosition = {0, BANNER_HEIGHT};
  Picture(bottom, "ui_hud_bar", kWhite, false);
}

struct HudLabels {
  LvlUI* level = nullptr;
  stepCounterUI* steps = nullptr;
  StepPenaltyNote* penalty = nullptr;
};

HudLabels BuildHudLabels(GameObject* canvas) {
  HudLabels out;
  const Vector2 top{0.5f, 1};
  const Vector2 topRight{1, 1};
  Words(Node(canvas, "LevelCaption", top, {0, -48}, {300, 60}), "Level", 40);
  GameObject* level = Node(canvas, "LevelLabel", top, {0, -128}, {300, 100});
  out.level = level->AddComponent<LvlUI>();
  out.level->text = Words(level, "", 84);

  // Room for five digits: a development build starts with 10000 coins.
  Picture(Node(canvas, "CoinsIcon", topRight, {-310, -64}, {80, 80}), "icon_coin", kWhite, false);
  GameObject* coins = Node(canvas, "CoinsLabel", topRight, {-140, -64}, {240, 80});
  engine::Text* coinText = Words(coins, "", 56, kWhite, engine::TextAlign::Left);
  coins->AddComponent<MoneyTextUI>()->_text = coinText;
  // A reward rolls the count up in a label of its own over the wallet's exact one.
  engine::Text* rolling =
      Words(Stretched(coins, "CoinsLabel.Rolling"), "", 56, kWhite, engine::TextAlign::Left);
  rolling->SetEnabled(false);
  auto* counter = coins->AddComponent<CoinCounter>();
  counter->_source = coinText;
  counter->_shown = rolling;

  Words(Node(canvas, "StepCaption", topRight, {-330, -158}, {200, 50}), "Steps", 36, kWhite,
        engine::TextAlign::Right);
  GameObject* steps = Node(canvas, "StepLabel", topRight, {-110, -158}, {180, 70});
  out.steps = steps->AddComponent<stepCounterUI>();
  out.steps->_text = Words(steps, "", 56, kWhite, engine::TextAlign::Left);
  // Under the count: "+10 steps" when the extra cell adds its steps.
  GameObject* note = Node(canvas, "StepPenalty", topRight, {-150, -222}, {260, 56});
  Picture(note, "ui_panel", {0.85f, 0.28f, 0.22f, 0.95f}, false);
  auto* penalty = canvas->AddComponent<StepPenaltyNote>();
  penalty->_note = note;
  penalty->_text = Words(Stretched(note, "StepPenalty.Text"), "", 36);
  note->SetActive(false);
  out.penalty = penalty;
  return out;
}

// Passed levels, total steps and the legacy extra-cell count, refreshed each time the menu opens.
void BuildMenuTotals(GameObject* main) {
  struct Column {
    const char* name;
    const char* caption;
    float x;
  };
  const Column columns[] = {{"TotalStat.Levels", "Passed", -250},
                            {"TotalStat.Steps", "Total steps", 0},
                            {"BottleCounter", "Spare prisons", 250}};
  GameObject* totals = Node(main, "TotalStat", kCentre, {0, 475}, {780, 140});
  engine::Text* values[3] = {};
  for (int i = 0; i < 3; ++i) {
    const Column& c = columns[i];
    Words(Node(totals, std::string(c.name) + ".Caption", kCentre, {c.x, 35}, {250, 50}), c.caption, 32, kInk);
    values[i] = Words(Node(totals, c.name, kCentre, {c.x, -30}, {250, 70}), "", 56, kInk);
  }
  auto* stat = totals->AddComponent<TotalStat>();
  stat->_lvl = values[0];
  stat->_stepSum = values[1];
  values[2]->gameObject()->AddComponent<BottleCounter>()->text = values[2];
}

void BuildMenus(GameObject* canvas, GameObject* overlay) {
  engine::Button* open = RoundButton(canvas, "MenuOpenButton", 0.62f, "icon_menu");

  GameObject* menu = Stretched(overlay, "MenuPanel");
  Picture(menu, "ui_white", kDim);
  menu->SetActive(false);
  // Behind the menu's panel and over the dimmed board: a tap there closes the menu.
  GameObject* outside = Stretched(menu, "MenuPanel.Outside");
  Picture(outside, "ui_white", {1, 1, 1, 0});
  engine::Button* outsideButton = outside->AddComponent<engine::Button>();

  // Rows 170 apart under the totals: levels (310), colour symbols (140), the score table (-30, added with
  // the online services), the shop and feedback side by side (-200, added with them), coins for a video
  // (-370), close (-540).
  GameObject* main = Node(menu, "MainMenu", kCentre, {0, 0}, {800, 1410});
  Picture(main, "ui_panel");
  Words(Node(main, "MainMenu.Title", kCentre, {0, 590}, {700, 100}), "Menu", 72, kInk);
  BuildMenuTotals(main);
  engine::Button* listButton = TextButton(main, "LevelListButton", {0, 310}, "Levels", kCalm);
  engine::Button* symbolsButton =
      TextButton(main, "ColorSymbolsButton", {0, 140}, ColorSymbolsOption::Caption(false), kCalm);
  // On the always-active menu layer, so the stored choice is read at launch, before the menu first opens.
  auto* symbols = overlay->AddComponent<ColorSymbolsOption>();
  symbols->_label =
      symbolsButton->gameObject()->FindChild("ColorSymbolsButton.Label")->GetComponent<engine::Text>();
  symbolsButton->onClick.AddSceneListener(engine::Action<>::Bind<&ColorSymbolsOption::Toggle>(symbols));
  // A rewarded video for coins.
  engine::Button* coinsButton = TextButton(main, "AdsCoinsButton", {0, -370}, "", kAd, {620, 160});
  Badge(coinsButton->gameObject(), "icon_ad", 110);
  auto* adsCoins = coinsButton->gameObject()->AddComponent<AdsAddCoins>();
  // The caption says what the button pays.
  coinsButton->gameObject()->GetComponentInChildren<engine::Text>(true)->text =
      "+" + std::to_string(adsCoins->amount) + " coins";
  coinsButton->onClick.AddSceneListener(engine::Action<>::Bind<&AdsAddCoins::RewardCoins>(adsCoins));
  engine::Button* close = TextButton(main, "MenuCloseButton", {0, -540}, "Close", kInk);

  auto* menuUI = menu->parent()->AddComponent<MainMenuUI>();
  menuUI->_menuUI = menu;
  menuUI->_openMenuButton = open;
  menuUI->_closeMenuButton = close;

  auto* dismiss = overlay->AddComponent<MenuDismiss>();
  dismiss->_menu = menu;
  dismiss->_closeMenu = close;
  outsideButton->onClick.AddSceneListener(engine::Action<>::Bind<&MenuDismiss::TapOutside>(dismiss));

  // The level list covers the whole screen: the entries outside its view slide under the opaque header
  // and footer, which also catch the taps there.
  GameObject* list = Stretched(menu, "LevelListPanel");
  Picture(list, "ui_panel", kListBack);
  list->SetActive(false);
  GameObject* view = Stretched(list, "LevelList.View");
  auto* viewRect = view->GetComponent<engine::RectTransform>();
  // From the footer up to 1620.
  viewRect->sizeDelta = {0, -(500 + BANNER_HEIGHT)};
  viewRect->anchoredPosition = {0, -50 + BANNER_HEIGHT * 0.5f};
  Picture(view, "ui_white", {1, 1, 1, 0});  // a wheel turn between entries still scrolls
  GameObject* content = view->CreateChild("LevelList.Content");
  auto* contentRect = content->AddComponent<engine::RectTransform>();
  contentRect->anchorMin = {0, 1};
  contentRect->anchorMax = {1, 1};
  contentRect->pivot = {0.5f, 1};
  const int rows = (LevelManager::MAX_LEVEL + kListColumns - 1) / kListColumns;
  contentRect->sizeDelta = {0, rows * kListCell + 2 * kListPadding};
  auto* scroll = view->AddComponent<engine::ScrollRect>();
  scroll->content = content;

  GameObject* header = Band(list, "LevelList.Header", 1, 300);
  Picture(header, "ui_white", kListBack);
  Words(Node(header, "LevelList.Title", kCentre, {0, -20}, {700, 120}), "Levels", 80);
  GameObject* footer = Band(list, "LevelList.Footer", 0, 200 + BANNER_HEIGHT);  // its button above the banner
  Picture(footer, "ui_white", kListBack);
  engine::Button* back = TextButton(footer, "LevelListCloseButton", {0, BANNER_HEIGHT * 0.5f}, "Back", kInk);

  list->AddComponent<LockedLevelFeedback>();
  auto* panel = list->AddComponent<LVLsPanel>();
  panel->_panel = content;
  panel->_elementToSpawn = MakeLevelListEntry;
  panel->_lvlsMenu = list;
  panel->_mainMenu = main;
  panel->_allMenus = menu;
  panel->_scrollRect = scroll;

  dismiss->_levelList = list;
  dismiss->_closeLevelList = back;

  engine::Ref<GameObject> mainRef(main), listRef(list);
  listButton->onClick.AddSceneListener([mainRef, listRef] {
    if (GameObject* l = listRef.Get()) l->SetActive(true);
    if (GameObject* m = mainRef.Get()) m->SetActive(false);
  });
  back->onClick.AddSceneListener([mainRef, listRef] {
    if (GameObject* m = mainRef.Get()) m->SetActive(true);
    if (GameObject* l = listRef.Get()) l->SetActive(false);
  });
}

GameObject* BuildLevelComplete(GameObject* overlay) {
  GameObject* root = Stretched(overlay, "LevelCompletePanel");
  Picture(root, "ui_white", kDim);
  root->SetActive(false);
  auto* control = root->AddComponent<NextLVLControll>();

  // Prize face.
  GameObject* prize = Node(root, "PrizePanel", kCentre, {0, 0}, {800, 1000});
  Picture(prize, "ui_panel");
  Words(Node(prize, "PrizePanel.Title", kCentre, {0, 400}, {700, 110}), "Prize", 76, kInk);

  GameObject* full = Node(prize, "PrizeFull", kCentre, {0, 60}, {700, 600});
  Picture(Node(full, "PrizeFull.Gift", kCentre, {0, 60}, {400, 400}), "icon_gift", kWhite, false);
  Words(Node(full, "PrizeFull.Text", kCentre, {0, -220}, {700, 80}), "Watch an ad to open your gift", 40,
        kInk);

  GameObject* part = Node(prize, "PrizePart", kCentre, {0, 60}, {700, 600});
  // The gift fills up in colour over its grey outline, and a bar under it tells the share at a glance.
  Picture(Node(part, "PrizeGift.Back", kCentre, {0, 90}, {320, 320}), "icon_gift",
          {0.32f, 0.33f, 0.4f, 0.55f}, false);
  engine::Image* gift =
      Picture(Node(part, "PrizeGift", kCentre, {0, 90}, {320, 320}), "icon_gift", kGiftColour, false);
  gift->fillMethod = engine::ImageFillMethod::Vertical;
  GameObject* bar = Node(part, "PrizeBar", kCentre, {0, -110}, {520, 52});
  Picture(bar, "ui_bar_bg", kWhite, false);
  engine::Image* barFill = Picture(Stretched(bar, "PrizeBar.Fill"), "ui_bar_fill", kGiftColour, false);
  barFill->fillMethod = engine::ImageFillMethod::Horizontal;
  auto* mirror = bar->AddComponent<FillMirror>();
  mirror->_source = gift;
  mirror->_target = barFill;
  mirror->scale = 130.0f / 100.0f;  // the gift stops short of full; the bar shows the percentage itself
  // Clear of the Next button below it.
  engine::Text* percents = Words(Node(part, "PrizePercent", kCentre, {0, -180}, {400, 70}), "", 60, kInk);

  // Both rows stay inside the panel's frame, clear of its rim.
  engine::Button* adsButton = TextButton(prize, "PrizeAdsButton", {0, -260}, "Open", kAd);
  Badge(adsButton->gameObject(), "icon_ad", 110);
  engine::Button* nextButton = TextButton(prize, "PrizeNextButton", {0, -260}, "Next", kGo);
  engine::Button* smallNext =
      TextButton(prize, "PrizeNextSmallButton", {0, -395}, "No, thanks", kInk, {360, 90}, 40);
  // Its place is kept while it waits to show, with the seconds counted down in grey.
  GameObject* waiting = Node(prize, "PrizeNextSmallButton.Wait", kCentre, {0, -395}, {360, 90});
  Picture(waiting, "ui_button", {0.62f, 0.63f, 0.68f, 0.6f}, false);
  auto* countdown = prize->AddComponent<RevealCountdown>();
  countdown->_face = full;
  countdown->_button = smallNext->gameObject();
  countdown->_placeholder = waiting;
  countdown->_label = Words(Stretched(waiting, "PrizeNextSmallButton.Wait.Label"), "", 36, {1, 1, 1, 0.85f});
  countdown->caption = "No, thanks";
  countdown->delay = NextLVLControll::SMALL_BUTTON_DELAY;
  waiting->SetActive(false);

  GameObject* won = Node(prize, "CurrentPrizePanel", kCentre, {0, 60}, {600, 600});
  auto* widget = won->AddComponent<ItemPrizeWidget>();
  widget->_image = Picture(Node(won, "CurrentPrize.Image", kCentre, {0, 60}, {340, 340}), "", kWhite, false);
  widget->_number = Words(Node(won, "CurrentPrize.Number", kCentre, {0, -200}, {400, 100}), "", 72, kInk);

  // Well-done face.
  GameObject* wellDone = Node(root, "WellDonePanel", kCentre, {0, 0}, {800, 1000});
  Picture(wellDone, "ui_panel");
  GameObject* wellDoneTitle = Node(wellDone, "WellDone.Title", kCentre, {0, 380}, {700, 120});
  Words(wellDoneTitle, "Well done!", 80, kInk);
  GameObject* coin = Node(wellDone, "WellDone.Coin", kCentre, {-100, 190}, {120, 120});
  Picture(coin, "icon_coin", kWhite, false);
  GameObject* rewardNode = Node(wellDone, "RewardText", kCentre, {70, 190}, {220, 120});
  engine::Text* reward = Words(rewardNode, "", 80, kInk, engine::TextAlign::Left);

  GameObject* extraBlock = Node(wellDone, "ExtraReward", kCentre, {0, -60}, {700, 260});
  extraBlock->SetActive(false);
  engine::Button* x2 = TextButton(extraBlock, "X2Button", {-170, 0}, "x2", kAd, {320, 150}, 64);
  Badge(x2->gameObject(), "icon_ad", 90);
  engine::Button* addPrison =
      TextButton(extraBlock, "AddPrisonButton", {170, 0}, "+1", kCalm, {320, 150}, 64);
  Badge(addPrison->gameObject(), "icon_prison", 90);
  auto* extra = extraBlock->AddComponent<ExtraRewardControl>();
  extra->_x2BTN = x2;
  extra->_addPrisonBTN = addPrison;
  extra->_lVLControll = control;

  engine::Button* nextLevel = TextButton(wellDone, "NextLevelButton", {0, -350}, "Next", kGo);

  auto* layout = wellDone->AddComponent<WellDoneLayout>();
  layout->_extraRow = extraBlock;
  auto place = [layout](GameObject* o, Vector2 withRow, Vector2 withoutRow) {
    layout->placements.push_back({o->GetComponent<engine::RectTransform>(), withRow, withoutRow});
  };
  place(wellDoneTitle, {0, 380}, {0, 250});
  place(coin, {-100, 190}, {-100, 20});
  place(rewardNode, {70, 190}, {70, 20});
  place(nextLevel->gameObject(), {0, -350}, {0, -350});

  control->_nextLVLBTN = nextLevel;
  control->rewardAmountText = reward;
  control->_extraReward = extra;
  control->_panelWellDone = wellDone;
  control->_panelPrize = prize;
  control->_prizeFull = full;
  control->_prizePart = part;
  control->_nextLvlPrizeButton = nextButton->gameObject();
  control->_nextLvlSmallPrizeButton = smallNext->gameObject();
  control->_adsPrizeButton = adsButton->gameObject();
  control->_prizePercents = percents;
  control->_giftImage = gift;
  control->_currentPrizePanel = won;
  control->_itemPrizeWidget = widget;

  // The prize face's buttons have no code listeners of their own.
  adsButton->onClick.AddSceneListener(engine::Action<>::Bind<&NextLVLControll::ShowPrizeAds>(control));
  nextButton->onClick.AddSceneListener(engine::Action<>::Bind<&NextLVLControll::ShowWellDonePanel>(control));
  smallNext->onClick.AddSceneListener(engine::Action<>::Bind<&NextLVLControll::ShowWellDonePanel>(control));
  addPrison->onClick.AddSceneListener(engine::Action<>::Bind<&ExtraRewardControl::AddBottle>(extra));
  return root;
}

void BuildAlert(GameObject* overlay) {
  GameObject* holder = Stretched(overlay, "Alert");
  GameObject* panel = Node(holder, "AlertPanel", {0.5f, 0.78f}, {0, 0}, {940, 150});
  Picture(panel, "ui_panel", {0.1f, 0.1f, 0.16f, 0.92f}, false);  // a message never eats a tap
  panel->SetActive(false);
  auto* alert = holder->AddComponent<Alert>();
  alert->_panel = panel;
  alert->_alertText = Words(Stretched(panel, "AlertText"), "", 48);
}

void BuildSplash(GameObject* overlay) {
  GameObject* splash = Stretched(overlay, "Splash");
  // Not a raycast target: the board can be played while the splash fades.
  auto* control = splash->AddComponent<SplashImageControl>();
  control->splashImage = Picture(splash, "splash", kWhite, false);
}

}  // namespace

void AssembleMenuScreens(engine::Scene& scene) {
  GameObject* menu = scene.FindIncludingInactive("MenuPanel");
  GameObject* main = scene.FindIncludingInactive("MainMenu");
  auto* dismiss = scene.FindObjectOfType<MenuDismiss>(true);
  if (!menu || !main || !dismiss) {
    engine::Debug::LogError(
        "Game scene: the menu's screens need the MenuPanel, its MainMenu and MenuDismiss");
    return;
  }
  // A screen that fills the menu stops at the banner's strip, as the bottom bar does, so nothing of it
  // (the score table's Back button) sits under the banner.
  if (GameObject* scores = scene.FindIncludingInactive("ScoresPanel")) {
    if (auto* rect = scores->GetComponent<engine::RectTransform>()) {
      rect->sizeDelta.y = -BANNER_HEIGHT;
      rect->anchoredPosition.y = BANNER_HEIGHT * 0.5f;
    }
  }
  auto* face = menu->AddComponent<MenuFace>();
  face->_face = main;
  if (GameObject* list = scene.FindIncludingInactive("LevelListPanel")) face->_screens.emplace_back(list);
  for (auto [screenName, closeName] :
       {std::pair{"ShopPanel", "ShopCloseButton"}, std::pair{"ScoresPanel", "ScoresCloseButton"}}) {
    GameObject* screen = scene.FindIncludingInactive(screenName);
    GameObject* close = scene.FindIncludingInactive(closeName);
    if (!screen || !close || !close->GetComponent<engine::Button>()) continue;  // a build without it
    face->_screens.emplace_back(screen);
    dismiss->_screens.push_back({screen, close->GetComponent<engine::Button>()});
  }
}

GameObject* MakeLevelListEntry(GameObject* parent) {
  const int index = LiveChildren(parent);
  const std::string name = "Level." + std::to_string(index + 1);
  const float x = (1080 - kListColumns * kListCell) * 0.5f + kListCell * 0.5f +
                  static_cast<float>(index % kListColumns) * kListCell;
  const float y = -(kListPadding + kListCell * 0.5f + static_cast<float>(index / kListColumns) * kListCell);
  GameObject* entry = Node(parent, name, {0, 1}, {x, y}, {kListEntry, kListEntry});
  Picture(entry, "ui_level_cell");
  auto* element = entry->AddComponent<LVLsUIelement>();
  element->_button = entry->AddComponent<engine::Button>();
  // The label takes its entry's rect; no layout of its own keeps the 500 entries lighter.
  element->_text = Words(entry->CreateChild(name + ".Label"), "", 64, kInk);
  // A gold star over the corner of a passed level, clear of the pale key.
  GameObject* marker = Node(entry, name + ".Passed", {1, 1}, {-22, -22}, {76, 76});
  Picture(marker, "icon_star", kStarGold, false);
  if ((index + 1) % 5 == 0) {
    // Hidden levels carry the question mark their covered prisoners wear.
    Picture(Node(entry, name + ".Hidden", {0, 1}, {26, -26}, {60, 60}), "symbol_hidden", kWhite, false);
  }
  marker->SetActive(false);
  element->_passedMarker = marker;
  return entry;
}

void AssembleHud(engine::Scene& scene, GameObject* canvas, BottleController* controller,
                 ElementSwitcher* switcher, PlayerStat* player) {
  if (!canvas || !controller || !switcher || !player) {
    engine::Debug::LogError(std::string("Game scene: the screen interface needs ") +
                            (!canvas       ? "the canvas"
                             : !controller ? "the BottleController"
                             : !switcher   ? "the ElementSwitcher"
                                           : "the PlayerStat"));
    return;
  }
  scene.CreateObject("Rewarder")->AddComponent<Rewarder>();

  BuildBands(canvas);
  const HudLabels labels = BuildHudLabels(canvas);
  BuildMenus(canvas, Canvas(canvas, "Menus", 10));
  // The open menu puts the booster numbers behind it.
  if (GameObject* menu = scene.FindIncludingInactive("MenuPanel")) {
    auto* behind = menu->AddComponent<MenuEnable>();
    for (auto [name, label] : {std::pair{"BackButton.Amount", &behind->backTurnAmountText},
                               std::pair{"ExtraBottleButton.Amount", &behind->bottleAmountText}}) {
      if (GameObject* amount = scene.FindIncludingInactive(name))
        *label = amount->GetComponent<engine::Text>();
    }
  }
  GameObject* levelComplete = BuildLevelComplete(Canvas(canvas, "Popups", 20));
  BuildAlert(Canvas(canvas, "Alerts", 30));
  BuildSplash(Canvas(canvas, "SplashCanvas", 40));

  // A solved level shows its panel.
  engine::Ref<GameObject> panelRef(levelComplete);
  controller->_onAllFilled.AddSceneListener([panelRef] {
    if (GameObject* panel = panelRef.Get()) panel->SetActive(true);
  });
  // The move engine's own wiring counts the step first; the label follows it.
  switcher->_onTurnMade.AddSceneListener(engine::Action<>::Bind<&stepCounterUI::UpdateCounter>(labels.steps));
  player->onNextLVL.AddSceneListener(engine::Action<>::Bind<&LvlUI::setLVLText>(labels.level));
  player->onNextLVL.AddSceneListener(engine::Action<>::Bind<&stepCounterUI::UpdateCounter>(labels.steps));
  player->onStepsAdded.AddSceneListener(engine::Action<>::Bind<&stepCounterUI::UpdateCounter>(labels.steps));
  // Only the extra cell adds steps without a move.
  if (auto* adder = scene.FindObjectOfType<BottleAdder>(true)) {
    player->onStepsAdded.AddSceneListener(
        [note = engine::Ref<StepPenaltyNote>(labels.penalty), adder = engine::Ref<BottleAdder>(adder)] {
          StepPenaltyNote* n = note.Get();
          BottleAdder* a = adder.Get();
          if (n && a) n->Show(a->_stepsToAdd);
        });
  }
  // A restart clears the attempt's steps.
  if (GameObject* restart = canvas->FindChild("RestartButton")) {
    if (auto* button = restart->GetComponent<engine::Button>()) {
      button->onClick.AddSceneListener(engine::Action<>::Bind<&stepCounterUI::UpdateCounter>(labels.steps));
    }
  }
}

}  // namespace velmora
