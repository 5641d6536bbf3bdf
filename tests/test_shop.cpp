// The shop: its purchase widgets, the race, prison and item tabs, the free-race offer and the offers'
// data, played through the real game scene by velmora-sim scripts in-process.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/SimDriver.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/PreferencesStore.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/ToggleGroup.h"
#include "scene/GameData.h"
#include "scene/ShopAssembly.h"
#include "shop/PrisonItemDatabase.h"
#include "shop/ShopData.h"
#include "shop/ShopPurchaseButtonUI.h"
#include "shop/ShopPurchaseGroupUI.h"
#include "shop/ShopUI.h"
#include "tests/SimSession.h"

using engine::Json;

namespace {

// Fixture for scripts played through the whole game. Play runs one script and returns its dumps in
// order, so d[0] is the state at the first dump line of that call. A later Play in the same test
// goes on from the scene and preferences the last one left, which the item panel tests rely on.
class ShopSim : public velmora::test::ScriptedGame {
 protected:
  // Gives "" for an object that is listed without a text. The object itself has to be in the
  // dump's ui; a check for absence asks ui.contains instead.
  static std::string Text(const Json& d, const std::string& name) { return d["ui"][name].value("text", ""); }
  static bool Active(const Json& d, const std::string& name) { return d["ui"][name]["active"].get<bool>(); }
  // The tests compare the whole list, so a second alert from one press fails them just as a
  // missing one does.
  static std::vector<std::string> Alerts(const Json& d) {
    return d["alerts"].get<std::vector<std::string>>();
  }
  // The item panels, which the shop leaves out, over the running game scene's board.
  static void AddItemPanels() {
    // A scene has to be loaded already, so callers first play a script that contains start. The
    // ASSERT macros need a function returning void, and a failed one leaves this function alone,
    // not the calling test.
    engine::Scene* scene = engine::SceneManager::Current();
    ASSERT_NE(scene, nullptr);
    velmora::ShopData data;
    std::string error;
    ASSERT_TRUE(velmora::LoadShopData(velmora::DataFile("shop.json"), data, error)) << error;
    // The panels hang under Popups, which is looked up in a way that finds it even while it is
    // inactive.
    engine::GameObject* panels = velmora::BuildItemPanels(scene->FindIncludingInactive("Popups"), data);
    ASSERT_NE(panels, nullptr);
    // Scripted presses have no effect on inactive objects, so the panels are switched on before
    // the next script pages and buys.
    panels->SetActive(true);
  }
};

// The shop is reached through the menu, so both buttons are pressed in this order. Tests put their
// prefs-set lines in front, so that the values are stored before start runs.
const char* kOpenShop = "start\nframes 1\npress MenuOpenButton\npress ShopOpenButton\n";

// The starting 1619 coins are picked to fall one short: race 1 costs 400, which leaves 1219, and
// the next race costs 1220. A refused purchase has to leave both the coins and the owned list as
// they were.
TEST_F(ShopSim, RaceTabPricesFirstRaceAt400ThenAt1220AndRefusesTooFewCoins) {
  const auto d = Play(std::string("prefs-set money int 1619\n") + kOpenShop +
                      "dump\npress RaceShop.Next\ndump\npress RaceShop.Buy\ndump\n"
                      "press RaceShop.Next\ndump\npress RaceShop.Buy\ndump\n");
  EXPECT_EQ(Text(d[0], "RaceShop.Buy"), "SELECT") << "race 0 is owned from the start";
  EXPECT_FALSE(Active(d[0], "RaceShop.Buy.Coin"));
  EXPECT_EQ(Text(d[1], "RaceShop.Name"), "Bikers");
  EXPECT_EQ(Text(d[1], "RaceShop.Buy"), "400");
  EXPECT_TRUE(Active(d[1], "RaceShop.Buy.Coin"));
  // 1619 - 400 = 1219. Buying only adds the race to the owned list; the race in use stays 0 until
  // the same button, now reading SELECT, is pressed again.
  EXPECT_EQ(d[2]["coins"], 1219);
  EXPECT_EQ(d[2]["ownedRaces"], Json::parse("[0,1]"));
  EXPECT_EQ(Text(d[2], "RaceShop.Buy"), "SELECT") << "bought, not yet selected";
  EXPECT_EQ(d[2]["race"], 0);
  EXPECT_EQ(Text(d[3], "RaceShop.Buy"), "1220");
  EXPECT_EQ(Alerts(d[4]), std::vector<std::string>{"Not enough money"});
  EXPECT_EQ(d[4]["coins"], 1219);
  EXPECT_EQ(d[4]["ownedRaces"], Json::parse("[0,1]"));
}

// Races 0 and 3 are owned out of five. Two steps back from race 0 go to race 4 and then to race 3,
// so the button offers a selection and not a price.
TEST_F(ShopSim, SelectingAnOwnedRaceTakesTheGenderOnShowAndClosesShopAndMenu) {
  const auto d =
      Play(std::string("prefs-set PurchasedRaces string {\"purchasedRacesIndexes\":[0,3]}\n") + kOpenShop +
           "press RaceShop.Prev\npress RaceShop.Prev\ntoggle RaceShop.Female on\n"
           "toggle RaceShop.Female off\ndump\npress RaceShop.Buy\ndump\n");
  EXPECT_EQ(Text(d[0], "RaceShop.Name"), "Robots") << "previous from race 0 wraps to the last race and back";
  EXPECT_EQ(Text(d[0], "RaceShop.Buy"), "SELECT");
  // Pressing the button on an owned race stores the race and the gender together and leaves both
  // panels closed, so the player is back in the game after one press.
  EXPECT_EQ(d[1]["race"], 3);
  EXPECT_EQ(d[1]["gender"], "Female") << "a tap on the toggle that is on leaves it on";
  EXPECT_FALSE(Active(d[1], "ShopPanel"));
  EXPECT_FALSE(Active(d[1], "MenuPanel"));
}

TEST_F(ShopSim, TabsShowTheirOwnContentAndOneStaysOn) {
  // The four dumps follow the prison tab being turned on, a tap on that same tab, the race tab
  // being turned on, and the shop being closed.
  const auto d = Play(std::string(kOpenShop) +
                      "toggle PrisonTab on\ndump\ntoggle PrisonTab off\ndump\n"
                      "toggle RaceTab on\ndump\npress ShopCloseButton\ndump\n");
  EXPECT_FALSE(Active(d[0], "RaceShopContent"));
  EXPECT_TRUE(Active(d[0], "PrisonShopContent"));
  EXPECT_TRUE(Active(d[1], "PrisonShopContent")) << "the tab that is on cannot be tapped off";
  EXPECT_TRUE(Active(d[2], "RaceShopContent"));
  EXPECT_FALSE(Active(d[2], "PrisonShopContent"));
  EXPECT_FALSE(Active(d[3], "ShopPanel"));
  EXPECT_TRUE(Active(d[3], "MainMenu")) << "closing the shop goes back to the menu";
  // What the item panels sell shows on no screen: they are not in the shop.
  for (const char* name : {"ItemTab", "ItemShopContent", "BottleShop.Buy.0", "SkinShop.Buy"}) {
    EXPECT_FALSE(d[0]["ui"].contains(name)) << name;
  }
}

// The offers form a ring that starts at +1 for an advertisement and ends at +10 for 900 coins.
// From the last one, the first Next wraps to the +1 offer and the second reaches +3, whose price
// of 300 is exactly the starting balance.
TEST_F(ShopSim, PrisonTabPagesRoundItsOffersAndSellsForCoins) {
  const auto d = Play(std::string("prefs-set money int 300\n") + kOpenShop +
                      "toggle PrisonTab on\ndump\npress PrisonShop.Prev\ndump\npress PrisonShop.Buy\ndump\n"
                      "press PrisonShop.Next\npress PrisonShop.Next\ndump\npress PrisonShop.Buy\ndump\n");
  EXPECT_EQ(Text(d[0], "PrisonShop.Description"), "+1\nPRISON");
  // An advertisement offer shows the ad face in place of the price, and a coin offer does the
  // reverse.
  EXPECT_TRUE(Active(d[0], "PrisonShop.Buy.Ad"));
  EXPECT_FALSE(Active(d[0], "PrisonShop.Buy.Price"));
  EXPECT_EQ(Text(d[1], "PrisonShop.Description"), "+10\nPRISON") << "back from the first offer: the last";
  EXPECT_EQ(Text(d[1], "PrisonShop.Buy"), "900");
  EXPECT_FALSE(Active(d[1], "PrisonShop.Buy.Ad"));
  EXPECT_EQ(Alerts(d[2]), std::vector<std::string>{"Not enough money"});
  EXPECT_EQ(d[2]["coins"], 300);
  // The count is read after the refused purchase and before the paid one, so the check below
  // measures the gain alone and does not depend on how many prisons a new player gets.
  const int prisons = d[2]["prisons"];
  EXPECT_EQ(Text(d[3], "PrisonShop.Description"), "+3\nPRISON") << "on from the last offer: the first";
  EXPECT_EQ(d[4]["coins"], 0) << "a price equal to the balance is enough";
  EXPECT_EQ(d[4]["prisons"], prisons + 3);
}

// Taking the offer adds the race to the owned list, selects it with the gender on show and stores
// a marker. The last part of the script enters level 2 again from the level list to prove that the
// marker keeps the panel away.
TEST_F(ShopSim, FreeRaceOfferGivesOneRaceOnceOnLevelTwo) {
  const auto d = Play(
      "prefs-set pasedLVL1 int 1\nprefs-set currentLVL int 2\nstart\nframes 1\ndump\nframes 1\n"
      "toggle FreeRace.Female on\npress FreeRace.Take\ndump\n"
      "press MenuOpenButton\npress LevelListButton\npress Level.2\nframes 1\ndump\n");
  EXPECT_TRUE(Active(d[0], "FreeRacePanel"));
  EXPECT_EQ(Text(d[0], "FreeRace.Name"), "Bikers") << "race 0 is owned, so the offer starts at race 1";
  EXPECT_EQ(Text(d[0], "FreeRace.Take"), "SELECT");
  EXPECT_EQ(d[1]["ownedRaces"], Json::parse("[0,1]"));
  EXPECT_EQ(d[1]["race"], 1);
  EXPECT_EQ(d[1]["gender"], "Female");
  EXPECT_FALSE(Active(d[1], "FreeRacePanel"));
  // This stored marker is what outlasts the level change; without it the offer would come back
  // with race 2, the next one not owned.
  EXPECT_EQ(d[1]["prefs"]["free_race_give_refs"]["int"], 1);
  EXPECT_EQ(d[2]["level"], 2);
  EXPECT_FALSE(Active(d[2], "FreeRacePanel")) << "never offered again";
}

// With 0, 1 and 2 owned, only races 3 and 4 can be offered, so each step has to jump over a run of
// owned races and round the end of the list in both directions.
TEST_F(ShopSim, FreeRaceSkipsOwnedRacesBothWaysAndHidesWhenNoneIsLeft) {
  const std::string owned = "prefs-set PurchasedRaces string {\"purchasedRacesIndexes\":[0,1,2]}\n";
  auto d = Play(owned +
                "prefs-set currentLVL int 2\nstart\nframes 1\ndump\npress FreeRace.Prev\ndump\n"
                "press FreeRace.Next\ndump\n");
  EXPECT_EQ(Text(d[0], "FreeRace.Name"), "Robots");
  EXPECT_EQ(Text(d[1], "FreeRace.Name"), "Aliens") << "back from race 3 past 2, 1 and 0 to the last unowned";
  EXPECT_EQ(Text(d[2], "FreeRace.Name"), "Robots") << "on from the last wraps past 0, 1 and 2";

  // With all five races owned, the search for an unowned one has to end with nothing found and
  // leave the panel hidden.
  d = Play(
      "prefs-set PurchasedRaces string {\"purchasedRacesIndexes\":[0,1,2,3,4]}\n"
      "prefs-set currentLVL int 2\nstart\nframes 2\ndump\n");
  EXPECT_FALSE(Active(d[0], "FreeRacePanel")) << "every race owned";
}

// The offer is left untaken on level 2, so no marker explains its absence on level 3: the panel
// has to go because of the level alone.
TEST_F(ShopSim, FreeRaceHidesOnOtherLevelsIncludingOneChosenFromLevelTwo) {
  const auto d = Play(
      "prefs-set pasedLVL1 int 1\nprefs-set pasedLVL2 int 2\nprefs-set currentLVL int 2\n"
      "start\nframes 1\ndump\npress MenuOpenButton\npress LevelListButton\npress Level.3\n"
      "frames 1\ndump\n");
  EXPECT_TRUE(Active(d[0], "FreeRacePanel"));
  EXPECT_FALSE(Active(d[1], "FreeRacePanel"));
  EXPECT_EQ(d[1]["level"], 3);
}

// The item panels pay from money kept as a float, which the preferences hold apart from the int of
// the same name that the race and prison tabs spend. From 1500 the first skin takes 400, and the
// remaining 1100 cannot cover the next one at 1500.
TEST_F(ShopSim, ItemPanelsSellForLegacyMoneyAtTheFirstSkinPriceThenTheirOwn) {
  Play("prefs-set money float 1500\nstart\nframes 1\n");
  AddItemPanels();
  // Next, Prev, Next comes back to the same skin, so its purchase action is wired more than once
  // before the press. If the wirings added up, a single press would charge 400 twice and leave
  // 700.
  const auto d = Play(
      "frames 1\npress SkinShop.Next\npress SkinShop.Prev\npress SkinShop.Next\ndump\n"
      "press SkinShop.Buy\ndump\npress SkinShop.Buy\npress SkinShop.Next\ndump\n"
      "press SkinShop.Buy\ndump\npress BottleShop.Prev\ndump\npress BottleShop.Buy.2\ndump\n");
  EXPECT_EQ(Text(d[0], "SkinShop.Buy"), "400") << "only the free skin is owned";
  EXPECT_TRUE(Active(d[0], "SkinShop.Item.1"));
  EXPECT_FLOAT_EQ(d[1]["money"].get<float>(), 1100) << "paging back and forth takes the price once";
  EXPECT_EQ(Text(d[1], "SkinShop.Buy"), "Select");
  EXPECT_EQ(d[1]["prefs"]["currentElementSprite"]["string"], "prisoner_1_m_clothes");
  EXPECT_FLOAT_EQ(d[2]["money"].get<float>(), 1100) << "a second press only picks it";
  EXPECT_EQ(Text(d[2], "SkinShop.Buy"), "1500");
  EXPECT_EQ(Alerts(d[3]), std::vector<std::string>{"Not enough money"});
  EXPECT_TRUE(Active(d[4], "BottleShop.Item.2")) << "back from the first bottle offer: the last";
  EXPECT_FALSE(Active(d[4], "BottleShop.Item.0"));
  // The skin refusal raised the same alert two dumps earlier, yet the list again holds one entry,
  // so alerts do not pile up from dump to dump.
  EXPECT_EQ(Alerts(d[5]), std::vector<std::string>{"Not enough money"});
}

// The offer costs the whole 1000, so a balance equal to the price is accepted here too, and the
// money ends at exactly 0.
TEST_F(ShopSim, BottleOfferForMoneyAddsBottlesAndTakesTheMoneyOnce) {
  Play("prefs-set money float 1000\nstart\nframes 1\n");
  AddItemPanels();
  // The first dump gives the number of bottles to compare with, since these panels add to a count
  // of their own.
  const auto d = Play("dump\npress BottleShop.Next\npress BottleShop.Buy.1\ndump\n");
  EXPECT_FLOAT_EQ(d[1]["money"].get<float>(), 0);
  EXPECT_EQ(d[1]["legacyBottles"], d[0]["legacyBottles"].get<int>() + 1);
}

// The widgets on their own, in a scene of a few objects.
class ShopWidgets : public ::testing::Test {
 protected:
  // Builds the widgets by hand and fills their fields with the objects they drive, as a scene
  // would. The log sink goes in before anything is built, so lines logged during the build are
  // counted as well.
  void SetUp() override {
    engine::Debug::AddSink(&log);
    // The builder runs inside LoadNow and stores each object in the fixture's pointers. The scene
    // owns those objects, so the pointers hold only while it stays loaded.
    engine::SceneManager::Register(0, "Widgets", [this](engine::Scene& scene) {
      root = scene.CreateObject("Root");
      auto button = [&](const std::string& name) {
        return root->CreateChild(name)->AddComponent<engine::Button>();
      };
      group = root->AddComponent<velmora::ShopPurchaseGroupUI>();
      buy = root->CreateChild("Buy")->AddComponent<velmora::ShopPurchaseButtonUI>();
      buy->_purchaseButton = buy->gameObject()->AddComponent<engine::Button>();
      buy->_buyContent = buy->gameObject()->CreateChild("Price");
      buy->_priceText = buy->_buyContent->AddComponent<engine::Text>();
      buy->_advertisementContent = buy->gameObject()->CreateChild("Ad");
      group->_purchaseButton = buy;
      group->_nextButton = button("Next");
      group->_prewButton = button("Prev");
      shopUI = root->AddComponent<velmora::ShopUI>();
      shopUI->_shopUI = root->CreateChild("Shop");
      shopUI->_openShopButton = button("Open");
      shopUI->_closeShopButton = button("Close");
      // Walks the addresses of the two members so that each receives its new toggle. Both objects
      // have the same name, so tests reach them through the pointers. They join no ToggleGroup,
      // which lets a test turn either one off on its own.
      for (auto* t : {&raceToggle, &prisonToggle})
        *t = root->CreateChild("Toggle")->AddComponent<engine::Toggle>();
      shopUI->_raceToggle = raceToggle;
      shopUI->_prisonToggle = prisonToggle;
      shopUI->_raceShopContent = root->CreateChild("RaceContent");
      shopUI->_prisonShopContent = root->CreateChild("PrisonContent");
      fix = root->AddComponent<velmora::CloseShopFix>();
      fix->_shopUI = shopUI->_shopUI;
      fix->_menuUI = root->CreateChild("Menu");
    });
    engine::SceneManager::LoadNow(0);
    // One frame passes so that the components have been through a first update before a test
    // presses anything.
    engine::SceneManager::RunFrame(1.0 / 60);
  }
  // The log keeps the sink's address, so the sink has to be taken out before the fixture and its
  // member are destroyed.
  void TearDown() override { engine::Debug::RemoveSink(&log); }

  engine::MemoryLogSink log;
  engine::GameObject* root = nullptr;
  velmora::ShopPurchaseGroupUI* group = nullptr;
  velmora::ShopPurchaseButtonUI* buy = nullptr;
  velmora::ShopUI* shopUI = nullptr;
  velmora::CloseShopFix* fix = nullptr;
  engine::Toggle* raceToggle = nullptr;
  engine::Toggle* prisonToggle = nullptr;
};

// The group's wiring calls run again on each page change, so a new action has to push out the one
// before it. A listener that belongs to the scene is of another kind: it survives both calls and
// runs ahead of the wired action.
TEST_F(ShopWidgets, EachWiringReplacesTheLastAndLeavesSceneListeners) {
  std::vector<std::string> ran;
  buy->_purchaseButton->onClick.AddSceneListener([&] { ran.push_back("scene"); });
  group->OnPurchase([&] { ran.push_back("first"); });
  group->OnPurchase([&] { ran.push_back("second"); });
  group->OnNext([&] { ran.push_back("next1"); });
  group->OnNext([&] { ran.push_back("next2"); });
  group->OnPrew([&] { ran.push_back("prew"); });
  buy->_purchaseButton->Press();
  group->_nextButton->Press();
  group->_prewButton->Press();
  EXPECT_EQ(ran, (std::vector<std::string>{"scene", "second", "next2", "prew"}));
}

// The calls go to the group, which passes them on to its purchase button. SetPrice takes plain
// text, so it shows words such as SELECT on the price face too, and it has to bring that face back
// after SetAdS hid it.
TEST_F(ShopWidgets, PurchaseButtonShowsOneFaceAtATime) {
  group->SetPrice("250");
  EXPECT_TRUE(buy->_buyContent->activeSelf());
  EXPECT_FALSE(buy->_advertisementContent->activeSelf());
  group->SetAdS();
  EXPECT_FALSE(buy->_buyContent->activeSelf());
  EXPECT_TRUE(buy->_advertisementContent->activeSelf());
  group->SetPrice("SELECT");
  EXPECT_TRUE(buy->_buyContent->activeSelf());
  EXPECT_EQ(buy->_priceText->text, "SELECT");
  buy->HideAll();
  EXPECT_FALSE(buy->_buyContent->activeSelf());
  EXPECT_FALSE(buy->_advertisementContent->activeSelf());
}

TEST_F(ShopWidgets, ShopOpensClosesAndEachToggleShowsOnlyItsContent) {
  shopUI->_openShopButton->Press();
  EXPECT_TRUE(shopUI->_shopUI->activeSelf());
  // Each toggle drives only its own content. Turning the race toggle off hides the race content
  // but does not choose another tab, so the prison content stays as it was.
  raceToggle->SetIsOn(false);
  EXPECT_FALSE(shopUI->_raceShopContent->activeSelf()) << "even with no other tab on";
  EXPECT_TRUE(shopUI->_prisonShopContent->activeSelf());
  prisonToggle->SetIsOn(false);
  EXPECT_FALSE(shopUI->_prisonShopContent->activeSelf());
  shopUI->_closeShopButton->Press();
  EXPECT_FALSE(shopUI->_shopUI->activeSelf());
  // The close button has just hidden the shop, so it is shown again to make the effect of Close
  // visible. Close hides the menu as well, which the close button's action is not checked for.
  shopUI->_shopUI->SetActive(true);
  fix->Close();
  EXPECT_FALSE(shopUI->_shopUI->activeSelf());
  EXPECT_FALSE(fix->_menuUI->activeSelf());
  EXPECT_EQ(log.Count("REMOVE THIS CLASS ON REFACTORING"), 1);
}

// Works on a local scene, after clearing whatever an earlier test left loaded in the scene
// manager.
TEST(ToggleGroup, TurningOneOnTurnsTheOthersOffAndATapCannotTurnTheLastOneOff) {
  engine::SceneManager::Clear();
  engine::Scene scene;
  engine::GameObject* root = scene.CreateObject("Root");
  auto* group = root->AddComponent<engine::ToggleGroup>();
  auto* a = root->CreateChild("A")->AddComponent<engine::Toggle>();
  auto* b = root->CreateChild("B")->AddComponent<engine::Toggle>();
  // Set directly before the toggles are registered and listened to, so the group starts with a
  // alone on and the setup adds nothing to the list of changes.
  b->isOn = false;
  group->Register(a);
  group->Register(b);
  std::vector<std::string> changes;
  a->onValueChanged.AddListener([&](bool on) { changes.push_back(on ? "a on" : "a off"); });
  b->onValueChanged.AddListener([&](bool on) { changes.push_back(on ? "b on" : "b off"); });
  b->Press();
  b->Press();
  // The first press turns a off before b reports on, so a listener does not see two toggles on at
  // once. The second press hits the only toggle that is on: it stays on and no listener is called.
  EXPECT_EQ(changes, (std::vector<std::string>{"a off", "b on"}));
  EXPECT_TRUE(b->isOn);
  // With this flag set, the same press that was refused above turns the last toggle off.
  group->allowSwitchOff = true;
  b->Press();
  EXPECT_FALSE(b->isOn);
}

TEST(ShopData, OffersAreReadAndBadEntriesNameTheirPlace) {
  velmora::ShopData data;
  std::string error;
  ASSERT_TRUE(velmora::LoadShopData(VELMORA_ASSETS_DIR "/data/shop.json", data, error)) << error;
  int ads = 0, coins = 0;
  for (const auto& item : data.prisonItems->items)
    (item.purchaseType == velmora::PurchaseType::Advertise ? ads : coins)++;
  EXPECT_GE(ads, 1);
  EXPECT_GE(coins, 2);
  // An index equal to the count is one past the last offer and gives null instead of an entry.
  EXPECT_EQ(data.prisonItems->GetItem(data.prisonItems->Count()), nullptr);

  struct Case {
    const char* json;
    const char* message;
  };
  // The cases are an unknown type, a count below 1, a coin offer with no price, a negative price
  // and a list that is not an array. Each message is matched as a part of the full error text.
  const Case cases[] = {
      {R"({"offers":[{"count":3,"purchaseType":"Gems","price":1}]})",
       "offers[0]: field 'purchaseType' must be"},
      {R"({"offers":[{"count":0,"purchaseType":"Advertise"}]})",
       "offers[0]: field 'count' must be from 1 to 1000"},
      {R"({"offers":[{"count":2,"purchaseType":"Coins"}]})", "offers[0]: field 'price' is missing"},
      {R"({"offers":[{"count":2,"purchaseType":"Coins","price":-5}]})", "field 'price' must be from 0"},
      {R"({"offers":{}})", "field 'offers' must be an array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    velmora::PrisonItemDatabase db;
    // An entry made up for the test stands in the database before each read, so a failed read that
    // cleared or extended the list would change the count from 1.
    db.items.push_back({7, velmora::PurchaseType::Coins, 1});
    error.clear();
    EXPECT_FALSE(velmora::ReadPrisonItems(Json::parse(c.json), "offers", db, error, "shop.json"));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(db.Count(), 1) << "left untouched";
  }
}

}  // namespace

namespace {

// Each purchase stores the coins and what they bought in one commit: a crash keeps both or neither.
TEST_F(ShopSim, APurchaseStoresItsKeysInOneCommit) {
  struct Case {
    const char* setup;
    const char* press;
    const char* changed;  // a key the purchase writes
  };
  // One case for each way to gain something: a race for coins, prisons for coins, and the free
  // race, which stores its marker along with the race. Each setup stops just before the deciding
  // press.
  const Case cases[] = {
      {"prefs-set money int 5000\nstart\nframes 1\npress MenuOpenButton\npress ShopOpenButton\npress "
       "RaceShop.Next\n",
       "press RaceShop.Buy\n", "PurchasedRaces"},
      {"prefs-set money int 5000\nstart\nframes 1\npress MenuOpenButton\npress ShopOpenButton\n"
       "toggle PrisonTab on\npress PrisonShop.Next\n",
       "press PrisonShop.Buy\n", "BottleAmount"},
      {"prefs-set login string tester\nprefs-set currentLVL int 2\nstart\nframes 2\n",
       "press FreeRace.Take\n", "free_race_give_refs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.press);
    // The preferences carry over between cases, so each starts by emptying them; a key left by an
    // earlier purchase could otherwise satisfy the last check.
    Play(std::string("prefs-delete-all\n") + c.setup);
    // Read after the setup, whose own writes commit too. From here only the purchase may commit,
    // so the counter has to rise by exactly one: two would mean a moment with half of the purchase
    // stored.
    const auto before = engine::PlayerPrefs::Store().Commits();
    const auto d = Play(c.press + std::string("dump\n"));
    EXPECT_EQ(engine::PlayerPrefs::Store().Commits(), before + 1);
    EXPECT_TRUE(d.at(0)["prefs"].contains(c.changed));
  }
}

}  // namespace

namespace {

TEST_F(ShopSim, AdvertisementOfferGrantsWhatWasOnShowOncePerEarnedReward) {
  const std::string open =
      "prefs-set login string tester\nstart\nframes 1\npress MenuOpenButton\npress ShopOpenButton\n"
      "toggle PrisonTab on\n";
  // The page moves on to the +3 offer while the advertisement runs, and advance 3 gives it time to
  // end. The reward is still the +1 that was on show at the press. The second round adds 1 again,
  // so the first reward's action is not run a second time.
  auto d = Play(open +
                "dump\npress PrisonShop.Buy\npress PrisonShop.Next\nadvance 3\ndump\n"
                "press PrisonShop.Prev\npress PrisonShop.Buy\nadvance 3\ndump\n");
  const int prisons = d[0]["prisons"];
  EXPECT_EQ(d[1]["prisons"], prisons + 1) << "paging during the advertisement changes nothing";
  EXPECT_EQ(d[2]["prisons"], prisons + 2);

  // Both ad sources are told to report a skipped ad, so the result is the same whichever one plays
  // it.
  d = Play("prefs-delete-all\nads first result skipped\nads second result skipped\n" + open +
           "dump\npress PrisonShop.Buy\nadvance 3\ndump\n");
  EXPECT_EQ(d[1]["prisons"], d[0]["prisons"]) << "no reward, nothing granted";
}

}  // namespace
