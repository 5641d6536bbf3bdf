// The wallet with its stored forms, the skin catalogues and their data, the older element-skin store, and
// the drawing of prisoners, cells, doors and background in the selected race and gender.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Bottle.h"
#include "core/BottleFactory.h"
#include "core/DoorCloser.h"
#include "core/Element.h"
#include "engine/FoundVector.h"
#include "engine/GameObject.h"
#include "engine/List.h"
#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/PreferencesStore.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/SpriteMask.h"
#include "engine/SpriteRenderer.h"
#include "engine/StringField.h"
#include "engine/Time.h"
#include "engine/headless/HeadlessBackend.h"
#include "presentation/AssetLoader.h"
#include "presentation/BackgroundDraw.h"
#include "presentation/Catalogues.h"
#include "presentation/ElementDraw.h"
#include "presentation/GameAssetsManager.h"
#include "progression/GameDataManager.h"
#include "progression/SaveLoadManager.h"
#include "scene/BoardTemplates.h"
#include "scene/HeadlessGame.h"
#include "scene/WalletAssembly.h"

using namespace velmora;
using engine::PlayerPrefs;

namespace {

// Puts the process id in the name, so two runs of the tests at the same time do not share a file.
// Nothing is created here, and the tests that write to the path remove it themselves.
std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("velmora-wallet-" + std::to_string(::getpid()) + "-" + name))
      .string();
}

// Holds one wallet in a scene of its own, plus a log sink and a list of event names in the order
// they were raised. A test may call Launch several times to play several runs of the app against
// the same PlayerPrefs.
class WalletTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Debug::AddSink(&log); }
  // The scene goes first, so that whatever its components log while being destroyed still reaches
  // a registered sink. The sink is then taken off before the fixture destroys log.
  void TearDown() override {
    scene.reset();
    engine::Debug::RemoveSink(&log);
  }

  // A new run of the app: a fresh wallet over whatever the store holds, started, with every event
  // recorded from before the load on.
  GameDataManager* Launch() {
    // The old scene must be gone before the new wallet is created, so that two wallets do not
    // exist side by side behind GameDataManager::Instance. Clearing events afterwards also drops
    // anything raised during that teardown.
    scene.reset();
    events.clear();
    scene = std::make_unique<engine::Scene>("Wallet");
    // The wallet gets its store inside Build, ahead of the first Frame, because that frame is when
    // it loads. With the field still null it would log an error and keep its values in memory.
    scene->Build([&] {
      engine::GameObject* go = scene->CreateObject("GameDataManager");
      auto* store = go->AddComponent<SaveLoadManager>();
      wallet = go->AddComponent<GameDataManager>();
      wallet->_saveLoadmanager = store;
    });
    wallet->UpdateCoinsEventSubscribe(engine::Action<>::From([this] { events.push_back("coins"); }));
    wallet->UpdatePrisonsEventSubscribe(engine::Action<>::From([this] { events.push_back("prisons"); }));
    wallet->ChangeRaceEventSubscribe(engine::Action<>::From([this] { events.push_back("race"); }));
    wallet->ChangeGenderEventSubscribe(engine::Action<>::From([this] { events.push_back("gender"); }));
    scene->Frame(engine::Time::kFixedStep);
    return wallet;
  }
  // Hands over the recorded names and leaves the list empty, so a check sees just what was raised
  // since the previous call. An unexpected event is therefore caught by the next comparison and
  // not lost.
  std::vector<std::string> TakeEvents() { return std::exchange(events, {}); }

  engine::MemoryLogSink log;
  std::unique_ptr<engine::Scene> scene;
  GameDataManager* wallet = nullptr;
  std::vector<std::string> events;
};

// Walks one wallet from an empty store through purchases and spending. The price depends on how
// many races are owned: 400 with race 0 alone, 1220 once a second one is added, and still 1220
// with a third.
TEST_F(WalletTest, FreshInstallOwnsRaceZeroAndTheFirstAcquiredRaceRaisesThePrice) {
  Launch();
  EXPECT_EQ(GameDataManager::Instance(), wallet);
  EXPECT_EQ(wallet->GetCoins(), 0);
  EXPECT_EQ(wallet->GetPrison(), 0);
  EXPECT_FALSE(wallet->TryUsePrison());
  EXPECT_EQ(wallet->GetSelectedRaceIndex(), 0);
  EXPECT_EQ(wallet->GetSelectedGender(), PrisonerGender::Male);
  EXPECT_EQ(wallet->PurchasedRaces(), engine::List<int>{0});
  EXPECT_TRUE(wallet->IsRacePurchased(0));
  EXPECT_FALSE(wallet->IsRacePurchased(1));
  EXPECT_EQ(wallet->GetPurchasePrice(), 400);
  EXPECT_FALSE(PlayerPrefs::HasKey("PurchasedRaces"));  // loading writes nothing

  // The purchase is written at once, and as JSON in the order of buying. Race 0 is part of the
  // text although it was not bought, because the whole owned list is stored.
  wallet->AddPurchasedRace(3);
  EXPECT_EQ(wallet->GetPurchasePrice(), 1220);
  EXPECT_EQ(PlayerPrefs::GetString("PurchasedRaces"), R"({"purchasedRacesIndexes":[0,3]})");
  wallet->AddPurchasedRace(1);
  EXPECT_EQ(wallet->GetPurchasePrice(), 1220);
  EXPECT_TRUE(wallet->IsRacePurchased(3));

  wallet->AddCoins(500);
  // The limit is inclusive: with 500 coins a price of 500 can be paid and 501 cannot.
  EXPECT_TRUE(wallet->CanSpendCoins(500));
  EXPECT_FALSE(wallet->CanSpendCoins(501));
  wallet->SpendCoins(120);
  wallet->AddPrison(2);
  wallet->UsePrison();
  // 500 - 120 leaves 380 coins, and 2 - 1 leaves one prison. Both are read from PlayerPrefs rather
  // than from the wallet, which shows that the changes were saved without a separate save call.
  EXPECT_EQ(PlayerPrefs::GetInt("money"), 380);
  EXPECT_EQ(PlayerPrefs::GetInt("BottleAmount"), 1);
  EXPECT_TRUE(wallet->TryUsePrison());
  EXPECT_EQ(wallet->GetPrison(), 1);  // the test uses nothing
}

// Uses a store backed by a file and opens it twice, so the second wallet can know the values only
// through what the first one wrote.
TEST_F(WalletTest, SelectionAndWalletSurviveAReopenedStore) {
  const std::string path = TempPath("restart.db");
  // A file left by an aborted run with the same process id would make the first launch start with
  // old coins.
  std::filesystem::remove(path);
  PlayerPrefs::Use(engine::PreferencesStore::Open(path));
  Launch();
  wallet->AddCoins(75);
  wallet->AddPrison(3);
  wallet->AddPurchasedRace(2);
  wallet->SetSelectedRace(2, PrisonerGender::Female);
  EXPECT_EQ(PlayerPrefs::GetInt("RaceIndex"), 2);
  EXPECT_EQ(PlayerPrefs::GetInt("Gender"), 1);

  // The first wallet is destroyed before its store is replaced, so it cannot write into the new
  // one. Open is evaluated before Use, which means the earlier store is still the current one
  // while the file is opened again.
  scene.reset();
  PlayerPrefs::Use(engine::PreferencesStore::Open(path));
  Launch();
  EXPECT_EQ(wallet->GetSelectedRaceIndex(), 2);
  EXPECT_EQ(wallet->GetSelectedGender(), PrisonerGender::Female);
  EXPECT_EQ(wallet->GetCoins(), 75);
  EXPECT_EQ(wallet->GetPrison(), 3);
  EXPECT_EQ(wallet->PurchasedRaces(), (engine::List<int>{0, 2}));

  // Any stored gender other than 0 reads as Female.
  PlayerPrefs::SetInt("Gender", 7);
  Launch();
  EXPECT_EQ(wallet->GetSelectedGender(), PrisonerGender::Female);
  // PlayerPrefs is global to the process, so it goes back to memory before the file is deleted.
  // Otherwise later tests would go on using a store whose file is gone.
  scene.reset();
  PlayerPrefs::Use(engine::PreferencesStore::InMemory());
  std::filesystem::remove(path);
}

// Runs the changes on one wallet without relaunching, so the cases build on each other: SpendCoins
// needs the 10 coins added before it, and UsePrison needs the prison from AddPrison. Reordering
// the table would change the totals checked after the loop.
TEST_F(WalletTest, EveryChangeStoresAndAnnouncesTheGenderBeforeItsOwnEvent) {
  EXPECT_EQ(Launch(), wallet);
  // Loading raises coins and prisons but neither race nor gender. Taking the events here also
  // empties the list, so the first case starts from nothing.
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"coins", "prisons"}));  // the load
  // A selection expects gender twice, once from the save that comes with any of these coin, prison
  // or race changes and once as its own announcement after race. Buying a race is expected to
  // raise none of the four events.
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> events;
  } cases[] = {
      {"AddCoins", [&] { wallet->AddCoins(10); }, {"gender", "coins"}},
      {"SpendCoins", [&] { wallet->SpendCoins(5); }, {"gender", "coins"}},
      {"AddPrison", [&] { wallet->AddPrison(1); }, {"gender", "prisons"}},
      {"UsePrison", [&] { wallet->UsePrison(); }, {"gender", "prisons"}},
      {"SetSelectedRace",
       [&] { wallet->SetSelectedRace(1, PrisonerGender::Male); },
       {"gender", "race", "gender"}},
      {"AddPurchasedRace", [&] { wallet->AddPurchasedRace(4); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.change();
    EXPECT_EQ(TakeEvents(), c.events);
  }
  // The totals follow from the table: 10 - 5 = 5 coins, 1 - 1 = 0 prisons, and race 1 from the
  // selection.
  EXPECT_EQ(PlayerPrefs::GetInt("money"), 5);
  EXPECT_EQ(PlayerPrefs::GetInt("BottleAmount"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("RaceIndex"), 1);

  // A removed listener is gone for good; the others stay.
  auto extra = engine::Action<>::From([this] { events.push_back("extra"); });
  // The action is kept in a variable because the removal is given the same one that was
  // subscribed. The AddCoins below would put "extra" into the list if the removal had not worked.
  wallet->ChangeGenderEventSubscribe(extra);
  wallet->ChangeGenderEventUnSubscribe(extra);
  wallet->AddCoins(1);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"gender", "coins"}));
}

// Separates three kinds of stored text: nothing stored or empty, which counts as a fresh install
// without an error; a readable list, kept in its stored order; and unreadable text, which falls
// back to race 0 and logs an error.
TEST_F(WalletTest, StoredOwnershipIsReadInOrderAndUnreadableTextIsKeptUntilOwnershipChanges) {
  // Builds balanced brackets 15000 levels deep inside the right field. The text is well formed, so
  // the refusal has to come from the depth and not from a syntax error. The string must outlive
  // the table, which keeps a pointer into it.
  const std::string deep =
      R"({"purchasedRacesIndexes":[0,)" + std::string(15000, '[') + std::string(15000, ']') + "]}";
  // The unreadable rows differ in where they fail: broken syntax, an array instead of an object, a
  // string instead of a list, a fraction among the indexes, a missing field, and the depth. A
  // single bad entry rejects the whole list, so [0,1.5] yields race 0 by fallback and not by
  // partial reading.
  struct Case {
    const char* stored;  // null: key absent
    engine::List<int> owned;
    bool unreadable;
  } cases[] = {
      {nullptr, {0}, false},
      {"", {0}, false},
      {R"({"purchasedRacesIndexes":[0,4,1]})", {0, 4, 1}, false},
      {R"({"purchasedRacesIndexes":[0,3]})", {0, 3}, false},
      {"{purchasedRacesIndexes:[0,3", {0}, true},
      {"[0,3]", {0}, true},
      {R"({"purchasedRacesIndexes":"0,3"})", {0}, true},
      {R"({"purchasedRacesIndexes":[0,1.5]})", {0}, true},
      {R"({"owned":[0,3]})", {0}, true},
      // Valid JSON, but nested far too deep to walk: refused like broken text, on every launch alike.
      {deep.c_str(), {0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(absent)");
    // Coins, gender and ownership from the previous case would otherwise carry over, and an old
    // error in the log would satisfy the check for the next one.
    PlayerPrefs::DeleteAll();
    log.Clear();
    // A null pointer leaves the key out, while "" stores an empty string, so absent and empty are
    // tried as separate inputs.
    if (c.stored) PlayerPrefs::SetString("PurchasedRaces", c.stored);
    Launch();
    EXPECT_EQ(wallet->PurchasedRaces(), c.owned);
    EXPECT_EQ(log.Contains(engine::LogLevel::Error, "\"PurchasedRaces\" cannot be read"), c.unreadable);
    if (!c.unreadable) continue;
    // Selling nothing, the player's other changes leave the stored text alone; it may still be mended.
    wallet->AddCoins(3);
    // Choosing race 0 again with another gender goes through the selection's save path without
    // touching ownership. After this and the coins, the stored text must still match character for
    // character.
    wallet->SetSelectedRace(0, PrisonerGender::Female);
    EXPECT_EQ(PlayerPrefs::GetString("PurchasedRaces"), c.stored);
    // The price follows the fallback list, in which race 0 is the sole entry, so it is the first
    // price of 400.
    EXPECT_EQ(wallet->GetPurchasePrice(), 400);
    // Buying is the point where the unreadable text is given up: it is replaced by the fallback
    // list plus the new race, here 0 and 2.
    wallet->AddPurchasedRace(2);
    EXPECT_EQ(PlayerPrefs::GetString("PurchasedRaces"), R"({"purchasedRacesIndexes":[0,2]})");
  }
}

// Does not use Launch, because that would assign the store. The wallet still counts 9 coins, yet
// no "money" key appears, so the change stayed in the object.
TEST_F(WalletTest, WithoutItsStoreTheWalletWorksInMemoryAndSaysWhy) {
  scene = std::make_unique<engine::Scene>("Wallet");
  wallet = scene->CreateObject("GameDataManager")->AddComponent<GameDataManager>();
  scene->Frame(engine::Time::kFixedStep);
  wallet->AddCoins(9);
  EXPECT_EQ(wallet->GetCoins(), 9);
  EXPECT_FALSE(PlayerPrefs::HasKey("money"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "_saveLoadmanager is not set"));
}

// ---- catalogues ----

std::shared_ptr<Catalogues> GameCatalogues() {
  // Reads the game's own data file, so the tests built on this helper check the shipped catalogue
  // and not a copy made for testing.
  auto c = std::make_shared<Catalogues>();
  std::string error;
  // EXPECT and not ASSERT, since gtest's fatal checks can be used only in functions returning
  // void. On a failed load the caller still receives an object, with the failure already recorded.
  EXPECT_TRUE(LoadCatalogues(DataFile("catalogues.json"), *c, error)) << error;
  return c;
}

// A race is nothing but an index, so the same number has to mean the same race in the shop, the
// models, the prisons and the gates. For r = 3 the loop expects "Robots", "prisoner_3_m_body",
// "cell_3" and "gate_3"; a list in another order would mix the art of two races.
TEST(CatalogueData, FiveRacesShareOneIndexAcrossEveryCatalogue) {
  const auto c = GameCatalogues();
  const std::vector<std::string> names{"Rookies", "Bikers", "Pirates", "Robots", "Aliens"};
  ASSERT_EQ(c->prisoners->Count(), 5);
  ASSERT_EQ(c->prisons->Count(), 5);
  ASSERT_EQ(c->prisonerShop->Count(), 5);
  ASSERT_EQ(c->gates.size(), 5u);
  for (int r = 0; r < 5; ++r) {
    SCOPED_TRACE(r);
    const std::string p = "prisoner_" + std::to_string(r) + "_";
    const Prisoner* shop = c->prisonerShop->GetPrisoner(r);
    EXPECT_EQ(shop->name, names[static_cast<size_t>(r)]);
    EXPECT_FALSE(shop->description.empty());
    EXPECT_EQ(shop->maleGender, "preview_" + std::to_string(r) + "_m");
    EXPECT_EQ(shop->femaleGender, "preview_" + std::to_string(r) + "_f");
    const PrisonerModel* model = c->prisoners->GetModel(r);
    EXPECT_EQ(model->maleModel.gameModel, p + "m_body");
    EXPECT_EQ(model->maleModel.clothModel, p + "m_clothes");
    EXPECT_EQ(model->femaleModel.gameModel, p + "f_body");
    EXPECT_EQ(model->femaleModel.clothModel, p + "f_clothes");
    const PrisonModel* prison = c->prisons->GetModel(r);
    EXPECT_EQ(prison->cameraModel, "cell_" + std::to_string(r));
    EXPECT_EQ(prison->doorModel, "door_" + std::to_string(r));
    EXPECT_EQ(prison->background, "background_" + std::to_string(r));
    EXPECT_EQ(c->gates[static_cast<size_t>(r)], "gate_" + std::to_string(r));
  }
  // Lookups outside the range give null instead of reading past the list, checked at 5, one past
  // the last race, and at -1.
  EXPECT_EQ(c->prisonerShop->GetPrisoner(5), nullptr);
  EXPECT_EQ(c->prisons->GetModel(-1), nullptr);
  EXPECT_EQ(c->coinSprite, "icon_coin");
  EXPECT_GE(c->elementColorSprites.size(), 3u);
  // The skin lists are parallel: one position picks the colour sprite, body, cell, door and
  // background of a skin. A shorter list would leave some skin without its counterpart.
  for (const auto* list :
       {&c->elementNoColorSprites, &c->bottlesSprites, &c->doorSprites, &c->backgroundSprites}) {
    EXPECT_EQ(list->size(), c->elementColorSprites.size());
  }
}

// Starts from the valid catalogue and damages one field per case, so the message can be traced to
// that field alone. Positions in the messages count from zero, as in races[4] for the fifth race.
TEST(CatalogueData, FaultsNameTheFileAndTheFieldAndLeaveTheOutputAlone) {
  const std::string path = TempPath("catalogues.json");
  std::ifstream in(DataFile("catalogues.json"));
  const engine::Json good = engine::Json::parse(in);
  struct Case {
    const char* what;
    std::function<void(engine::Json&)> spoil;
    std::string message;
  } cases[] = {
      {"no races", [](engine::Json& j) { j["races"] = engine::Json::array(); },
       "field 'races' must be a non-empty array"},
      {"no coin", [](engine::Json& j) { j.erase("coinSprite"); }, "field 'coinSprite' is missing"},
      {"female look", [](engine::Json& j) { j["races"][2].erase("femaleModel"); },
       "races[2]: field 'femaleModel' is missing"},
      {"door", [](engine::Json& j) { j["races"][4]["prison"]["doorModel"] = ""; },
       "races[4].prison: field 'doorModel' must name a sprite"},
      {"clothes", [](engine::Json& j) { j["races"][1]["maleModel"]["clothModel"] = 3; },
       "races[1].maleModel: field 'clothModel' must be"},
      {"skin list", [](engine::Json& j) { j["elementSkins"][1].erase("bottle"); },
       "elementSkins[1]: field 'bottle' is missing"},
      {"twin skins", [](engine::Json& j) { j["elementSkins"][2]["color"] = j["elementSkins"][0]["color"]; },
       "elementSkins[2]: field 'color' repeats"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case keeps an earlier fault from adding up with the next and being
    // reported in its place.
    engine::Json spoilt = good;
    // The unnamed ofstream in the next statement is destroyed when that statement ends, which
    // flushes and closes the file before LoadCatalogues opens it.
    c.spoil(spoilt);
    { std::ofstream(path) << spoilt.dump(); }
    Catalogues out;
    // A marker that a partly applied load would overwrite. Together with the empty prisoner list
    // checked below, it shows that a failed load changed neither an early nor a nested part of the
    // output.
    out.coinSprite = "untouched";
    std::string error;
    EXPECT_FALSE(LoadCatalogues(path, out, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(out.coinSprite, "untouched");
    EXPECT_EQ(out.prisoners->Count(), 0);
  }
  std::filesystem::remove(path);
}

// ---- the art of the selected race ----

class SkinRig : public WalletTest {
 protected:
  // Launch comes before the asset manager is created because it replaces the scene, and the
  // manager has to live in the same scene as the wallet. The catalogue fields are filled before
  // the optional callback runs, so a callback can alter or clear them.
  void StartSkins(std::function<void()> before = nullptr) {
    catalogues = GameCatalogues();
    Launch();
    assets = scene->CreateObject("GameAssetsManager")->AddComponent<GameAssetsManager>();
    assets->_prisoners = catalogues->prisoners;
    assets->_prisons = catalogues->prisons;
    assets->_prisonerShop = catalogues->prisonerShop;
    assets->_coinSprite = catalogues->coinSprite;
    if (before) before();
  }
  engine::Scene& S() { return *scene; }
  void Frame() { scene->Frame(engine::Time::kFixedStep); }

  std::shared_ptr<Catalogues> catalogues;
  GameAssetsManager* assets = nullptr;
};

// Indexes 5 and -1 lie just outside the five races on either side. They fall back to the art of
// race 0 but keep the chosen gender, so race 5 as Female gives "prisoner_0_f_body".
TEST_F(SkinRig, ModelsFollowRaceAndGenderAndARaceOutsideTheCatalogueDrawsRaceZero) {
  StartSkins();
  EXPECT_EQ(GameAssetsManager::Instance(), assets);
  EXPECT_EQ(assets->GetCoinImage(), "icon_coin");
  EXPECT_EQ(assets->GetPrisonerShop()->GetPrisoner(3)->name, "Robots");
  struct Case {
    int race;
    PrisonerGender gender;
    const char* body;
    const char* cell;
    bool error;
  } cases[] = {
      {0, PrisonerGender::Male, "prisoner_0_m_body", "cell_0", false},
      {3, PrisonerGender::Female, "prisoner_3_f_body", "cell_3", false},
      {3, PrisonerGender::Male, "prisoner_3_m_body", "cell_3", false},
      {4, PrisonerGender::Female, "prisoner_4_f_body", "cell_4", false},
      {5, PrisonerGender::Female, "prisoner_0_f_body", "cell_0", true},
      {-1, PrisonerGender::Male, "prisoner_0_m_body", "cell_0", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.race);
    log.Clear();
    wallet->SetSelectedRace(c.race, c.gender);
    // Reads repeatedly to show that the error is not logged per read: three rounds over two
    // catalogues are at least six lookups but must leave two messages. The case of -1 follows that
    // of 5 and expects two again, so a new bad selection is reported anew.
    for (int reads = 0; reads < 3; ++reads) {
      ASSERT_NE(assets->GetPrisonerModel(), nullptr);
      EXPECT_EQ(assets->GetPrisonerModel()->gameModel, c.body);
      EXPECT_EQ(assets->GetPrisonModel()->cameraModel, c.cell);
    }
    EXPECT_EQ(log.Contains(engine::LogLevel::Error, "selected race " + std::to_string(c.race) + " is not in"),
              c.error);
    // Logged once per catalogue, not on every repaint.
    EXPECT_EQ(log.Count("selected race " + std::to_string(c.race)), c.error ? 2 : 0);
  }

  // Without catalogues nothing is drawn past their end.
  assets->_prisoners = std::make_shared<PrisonerModelDatabase>();
  // With an empty catalogue there is no race 0 to fall back to either, so the caller gets null and
  // must be ready for it.
  EXPECT_EQ(assets->GetPrisonerModel(), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "_prisoners is not set or holds no races"));
}

// A dressed bottle with two prisoners built by the game's own templates.
class DrawRig : public SkinRig {
 protected:
  // Wallet and asset manager are set up before anything that draws, and the board data before the
  // templates are asked for a bottle. The single Frame at the end starts the components, after
  // which the sprites are expected to be painted.
  void SetUp() override {
    SkinRig::SetUp();
    StartSkins();
    templates.board = std::make_shared<BoardData>();
    bottle = S().Instantiate(DressBottle(templates.Bottle(S()), catalogues))->GetComponent<Bottle>();
    const engine::Template prisoner = templates.Prisoner(S());
    // The prisoners are children of the bottle, so destroying the bottle later takes them along.
    // The red tint is there to show that a repaint changes sprites but not colours.
    for (int i = 0; i < 2; ++i) {
      draws.push_back(S().Instantiate(prisoner, bottle->gameObject())->GetComponent<ElementDraw>());
      draws.back()->SetColor({1, 0, 0, 1});
      draws.back()->SetOrderLayer(i);
    }
    background = S().CreateObject("Background")->AddComponent<engine::SpriteRenderer>();
    S().CreateObject("BackgroundDraw")->AddComponent<BackgroundDraw>()->_background = background;
    Frame();
  }
  void TearDown() override {
    // spriteSource is static and may hold a lambda that refers to locals of a finished test. It is
    // cleared before the scene is torn down, so no prisoner can call it after that.
    ElementDraw::spriteSource = nullptr;
    SkinRig::TearDown();
  }
  // The cell picture sits on the bottle's own object, while the door is a child found by the name
  // "Door".
  engine::SpriteRenderer* Cell() const { return bottle->GetComponent<engine::SpriteRenderer>(); }
  engine::SpriteRenderer* Door() const {
    return bottle->gameObject()->FindChild("Door")->GetComponent<engine::SpriteRenderer>();
  }

  BoardTemplates templates;
  Bottle* bottle = nullptr;
  std::vector<ElementDraw*> draws;
  engine::SpriteRenderer* background = nullptr;
};

// Distinguishes what reacts to which event: prisoners depend on race and gender, whereas cell,
// door and background depend on the race alone.
TEST_F(DrawRig, RaceAndGenderRepaintPrisonersWhileCellsDoorAndBackgroundFollowTheRaceOnly) {
  // Checks one state of the whole picture. The tinted renderers carry the clothes and the untinted
  // ones the body, and the covering pair must show the same sprites as the pair beneath it, or
  // uncovering a prisoner would change its looks.
  auto expectRace = [&](int race, const char* g, int prison) {
    const std::string p = "prisoner_" + std::to_string(race) + "_" + g + "_";
    for (ElementDraw* d : draws) {
      EXPECT_EQ(d->_ColorSprite->sprite, p + "clothes");
      EXPECT_EQ(d->_hideColorSprite->sprite, p + "clothes");
      EXPECT_EQ(d->_NoColorSprite->sprite, p + "body");
      EXPECT_EQ(d->_hideNoColorSprite->sprite, p + "body");
      EXPECT_EQ(d->_ColorSprite->color, engine::Color(1, 0, 0, 1));  // tints stay the slot's
    }
    EXPECT_EQ(Cell()->sprite, "cell_" + std::to_string(prison));
    EXPECT_EQ(Door()->sprite, "door_" + std::to_string(prison));
    EXPECT_EQ(background->sprite, "background_" + std::to_string(prison));
  };
  expectRace(0, "m", 0);
  EXPECT_EQ(draws[0]->_spriteMask->sprite, "prisoner_0_m_clothes");

  wallet->SetSelectedRace(2, PrisonerGender::Female);
  expectRace(2, "f", 2);
  EXPECT_EQ(draws[0]->_spriteMask->sprite, "prisoner_0_m_clothes");  // the mask keeps its first shape

  // A wallet change announces the gender: prisoners repaint, the prison art does not listen to it.
  Cell()->sprite = Door()->sprite = background->sprite = "stale";
  // AddCoins raises gender and coins but not race, so it serves to tell the listeners apart. The
  // "stale" marks survive it.
  wallet->AddCoins(1);
  EXPECT_EQ(Cell()->sprite, "stale");
  EXPECT_EQ(Door()->sprite, "stale");
  EXPECT_EQ(background->sprite, "stale");
  // The race stays 2 and just the gender changes, yet the race event is raised all the same. That
  // is why the three "stale" sprites are painted again.
  wallet->SetSelectedRace(2, PrisonerGender::Male);
  expectRace(2, "m", 2);

  // Gates: one per race, in race order, hidden until a cell is completed.
  ASSERT_EQ(bottle->_vfxGates.size(), 5u);
  for (size_t r = 0; r < 5; ++r) {
    EXPECT_EQ(bottle->_vfxGates[r]->GetComponent<engine::SpriteRenderer>()->sprite,
              "gate_" + std::to_string(r));
    EXPECT_FALSE(bottle->_vfxGates[r]->activeSelf());
  }
}

// Counts repaints through the hook. One selection raises gender, race and gender, and a prisoner
// repaints on each of them, which makes three.
TEST_F(DrawRig, PrisonersRepaintThreeTimesPerSelectionAndTheDestroyedStopListening) {
  std::map<const ElementDraw*, int> repaints;
  ElementDraw::spriteSource = [&](ElementDraw& d) { ++repaints[&d]; };
  wallet->SetSelectedRace(1, PrisonerGender::Female);
  EXPECT_EQ(repaints[draws[0]], 3);
  EXPECT_EQ(repaints[draws[1]], 3);
  EXPECT_EQ(Cell()->sprite, "cell_1");

  // After the destruction this pointer serves as a key into the map and must not be dereferenced.
  const ElementDraw* gone = draws[1];
  engine::Component::Destroy(draws[1]->gameObject());
  // Taken while the bottle is alive, so that the object itself can be destroyed further down.
  engine::GameObject* cell = bottle->gameObject();
  Frame();
  wallet->AddCoins(1);
  wallet->SetSelectedRace(3, PrisonerGender::Male);
  // 3 from the first selection, 1 from the gender event of AddCoins and 3 from the second
  // selection make 7. The destroyed prisoner stays at its 3, so it no longer listens.
  EXPECT_EQ(repaints[draws[0]], 7);
  EXPECT_EQ(repaints[gone], 3);

  engine::Component::Destroy(cell);  // a destroyed cell and door must not be called either
  Frame();
  // Calling a listener of the destroyed cell, its door or the remaining prisoner would touch dead
  // objects. The background check shows that the event still got through to a listener that is
  // alive.
  wallet->SetSelectedRace(4, PrisonerGender::Male);
  EXPECT_EQ(background->sprite, "background_4");
}

// ---- the older element-skin store ----

class AssetLoaderTest : public WalletTest {
 protected:
  // The five lists belong together by position, so "skin_b" goes with "body_b", "cell_b", "door_b"
  // and "back_b". Listeners are attached before the first Frame, because the loader reads the
  // store and may announce a skin there. Unlike Launch, this does not clear events; the tests take
  // them.
  AssetLoader* StartLoader() {
    scene = std::make_unique<engine::Scene>("Skins");
    loader = scene->CreateObject("AssetLoader")->AddComponent<AssetLoader>();
    loader->_elementColorSprites = {"skin_a", "skin_b", "skin_c"};
    loader->_elementNoColorSprites = {"body_a", "body_b", "body_c"};
    loader->_bottlesSprites = {"cell_a", "cell_b", "cell_c"};
    loader->_doorSprites = {"door_a", "door_b", "door_c"};
    loader->_backgroundSprites = {"back_a", "back_b", "back_c"};
    loader->subscribeElementChange(engine::Action<>::From([this] { events.push_back("element"); }));
    loader->subscribeBottleChange(engine::Action<>::From([this] { events.push_back("bottle"); }));
    loader->subscribeBackgroundChange(engine::Action<>::From([this] { events.push_back("background"); }));
    scene->Frame(engine::Time::kFixedStep);
    return loader;
  }
  AssetLoader* loader = nullptr;
};

// Ownership is stored as an integer under the skin's own name, and the worn skin as a string under
// "currentElementSprite". With nothing stored, the first skin of the list is granted, worn and
// announced.
TEST_F(AssetLoaderTest, FreshInstallOwnsAndWearsTheFirstSkinAndPurchasesAppend) {
  StartLoader();
  EXPECT_EQ(AssetLoader::assetLoader(), loader);
  EXPECT_EQ(PlayerPrefs::GetInt("skin_a"), 1);
  EXPECT_EQ(PlayerPrefs::GetString("currentElementSprite"), "skin_a");
  EXPECT_EQ(loader->AvalibleSkins(), engine::List<engine::StringField>{"skin_a"});
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"element", "bottle", "background"}));

  // Setting a skin that is not owned is refused without any event, so the listeners do not repaint
  // for nothing.
  loader->SetElementSprite("skin_c");  // not owned
  EXPECT_EQ(loader->CurrentColorElementSprite(), "skin_a");
  EXPECT_TRUE(TakeEvents().empty());

  // Buying also puts the skin on. Its position, the third, then selects the matching entry in each
  // of the other lists.
  loader->BuySkin("skin_c");
  EXPECT_TRUE(loader->isAvalibleSprite("skin_c"));
  EXPECT_EQ(PlayerPrefs::GetInt("skin_c"), 1);
  EXPECT_EQ(loader->CurrentColorElementSprite(), "skin_c");
  EXPECT_EQ(loader->CurrentNoColorSprite(), "body_c");
  EXPECT_EQ(loader->CurrentBottlesSprite(), "cell_c");
  EXPECT_EQ(loader->CurrentDoorSprite(), "door_c");
  EXPECT_EQ(loader->CurrentBackgroundSprite(), "back_c");
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"element", "bottle", "background"}));

  // Buying an owned skin is not a way of choosing it: "skin_c" remains worn although "skin_a" was
  // asked for.
  loader->BuySkin("skin_a");  // owned: stays as it is
  EXPECT_EQ(loader->CurrentColorElementSprite(), "skin_c");
  EXPECT_TRUE(TakeEvents().empty());

  // The next run lists owned skins in master order and keeps the stored choice without announcing it.
  StartLoader();
  EXPECT_EQ(loader->AvalibleSkins(), (engine::List<engine::StringField>{"skin_a", "skin_c"}));
  EXPECT_EQ(loader->CurrentDoorSprite(), "door_c");
  EXPECT_TRUE(TakeEvents().empty());
}

// The store holds a skin that is owned and worn but missing from the master list. It is left out
// of the owned skins, and the current sprites read as empty names rather than falling back to
// "skin_a".
TEST_F(AssetLoaderTest, UnknownNamesAreIgnoredAndAnEmptyMasterListIsAnError) {
  PlayerPrefs::SetInt("skin_a", 1);
  PlayerPrefs::SetInt("retired_skin", 1);
  PlayerPrefs::SetString("currentElementSprite", "retired_skin");
  StartLoader();
  EXPECT_EQ(loader->AvalibleSkins(), engine::List<engine::StringField>{"skin_a"});
  EXPECT_EQ(loader->CurrentColorElementSprite(), "");
  EXPECT_EQ(loader->CurrentBackgroundSprite(), "");
  EXPECT_TRUE(TakeEvents().empty());
  loader->SetElementSprite("retired_skin");
  EXPECT_TRUE(TakeEvents().empty());

  // Replacing the scene drops the first loader. The new one is given no lists at all, which has to
  // end in a logged error.
  scene = std::make_unique<engine::Scene>("Skins");
  scene->CreateObject("AssetLoader")->AddComponent<AssetLoader>();
  scene->Frame(engine::Time::kFixedStep);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "_elementColorSprites is empty"));
}

// ---- the real game scene ----

class GameSceneSkins : public ::testing::Test {
 protected:
  void SetUp() override { Open(); }
  void TearDown() override { Close(); }
  // The sink is registered before the backend exists, so messages from its construction are
  // recorded too. Close undoes this in reverse order and then empties the log for the next Open.
  void Open() {
    engine::Debug::AddSink(&log);
    backend = std::make_unique<engine::HeadlessBackend>();
  }
  void Close() {
    backend.reset();
    engine::Debug::RemoveSink(&log);
    log.Clear();
  }
  // The level has to be in the store before SimStart, since the board is built for the stored
  // level. SimStart advances the game through the given callback. The factory is kept in a field
  // and not returned, because ASSERT needs a void function.
  void StartAt(int level) {
    PlayerPrefs::SetInt("currentLVL", level);
    std::string error;
    ASSERT_TRUE(SimStart([this] { backend->Step(1); }, error)) << error;
    backend->Step(1);  // the board's components start
    factory = engine::SceneManager::Current()->FindObjectOfType<BottleFactory>();
    ASSERT_NE(factory, nullptr);
  }
  // Slots without a prisoner are skipped, so a position in the result equals the slot number only
  // while there is no empty slot below it.
  std::vector<ElementDraw*> Prisoners(Bottle* b) const {
    std::vector<ElementDraw*> out;
    for (Element* e : b->Elements()) {
      if (ElementDraw* d = e->DrawElement()) out.push_back(d);
    }
    return out;
  }
  // An unknown name gives a JSON null, which makes the caller's comparison fail and so reveals a
  // missing member of the dump.
  engine::Json Member(const std::string& name) const {
    for (auto& [n, value] : SimGameMembers()) {
      if (n == name) return value();
    }
    return nullptr;
  }

  engine::MemoryLogSink log;
  std::unique_ptr<engine::HeadlessBackend> backend;
  BottleFactory* factory = nullptr;
};

TEST_F(GameSceneSkins, TheFirstBoardIsDrawnInTheStoredSkinAndTheDumpShowsTheWallet) {
  // A storedRace of -100 is a marker for storing nothing at all and is not a value given to the
  // game. Race 9 is stored on purpose although the catalogue ends at 4.
  struct Case {
    int storedRace;
    int storedGender;
    const char* owned;
    int drawnRace;
    const char* gender;
  } cases[] = {
      {-100, 0, nullptr, 0, "Male"},  // fresh install
      {2, 1, R"({"purchasedRacesIndexes":[0,2]})", 2, "Female"},
      {9, 0, R"({"purchasedRacesIndexes":[0,4,1]})", 0, "Male"},  // outside the catalogue
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedRace);
    // Ends the session opened by SetUp or by the previous case. The log is empty afterwards, so an
    // error about race 9 can come only from the case that stores it.
    Close();
    Open();
    // These keys are written after Open and before StartAt, because the wallet reads them while
    // the game starts.
    if (c.storedRace != -100) {
      PlayerPrefs::SetInt("RaceIndex", c.storedRace);
      PlayerPrefs::SetInt("Gender", c.storedGender);
      PlayerPrefs::SetString("PurchasedRaces", c.owned);
      PlayerPrefs::SetInt("money", 250);
    }
    StartAt(3);
    const std::string r = std::to_string(c.drawnRace);
    const std::string look = "prisoner_" + r + "_" + (c.storedGender ? "f" : "m") + "_";
    ASSERT_FALSE(factory->Bottles().empty());
    // Goes through all bottles of the board, since a skin applied to a part of them would pass a
    // check of the first one.
    for (Bottle* b : factory->Bottles()) {
      EXPECT_EQ(b->GetComponent<engine::SpriteRenderer>()->sprite, "cell_" + r);
      EXPECT_EQ(b->gameObject()->FindChild("Door")->GetComponent<engine::SpriteRenderer>()->sprite,
                "door_" + r);
      EXPECT_EQ(b->_vfxGates.size(), 5u);
      for (ElementDraw* d : Prisoners(b)) {
        EXPECT_EQ(d->_ColorSprite->sprite, look + "clothes");
        EXPECT_EQ(d->_NoColorSprite->sprite, look + "body");
      }
    }
    engine::GameObject* back = engine::SceneManager::Current()->Find("Background");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetComponent<engine::SpriteRenderer>()->sprite, "background_" + r);
    EXPECT_EQ(log.Contains(engine::LogLevel::Error, "selected race 9 is not in"), c.storedRace == 9);

    EXPECT_EQ(Member("coins"), c.storedRace == -100 ? 0 : 250);
    EXPECT_EQ(Member("prisons"), 0);
    // The dump reports the wallet and not the picture: for the third case race is 9 while race 0
    // is drawn. The fallback therefore does not rewrite the player's selection.
    EXPECT_EQ(Member("race"), c.storedRace == -100 ? 0 : c.storedRace);
    EXPECT_EQ(Member("gender"), c.gender);
    // Compares with the stored array itself, so the order 0, 4, 1 must be kept.
    EXPECT_EQ(Member("ownedRaces"),
              c.owned ? engine::Json::parse(c.owned)["purchasedRacesIndexes"] : engine::Json::array({0}));
  }
}

TEST_F(GameSceneSkins, HiddenPrisonersAreCoveredAndMaskedOffUntilUncoveredWithOrdersBySlot) {
  StartAt(5);  // every fifth level hides all but the top prisoner
  Bottle* b = factory->Bottles().at(0);
  const std::vector<ElementDraw*> p = Prisoners(b);
  ASSERT_EQ(p.size(), 4u);
  // Slots count from the bottom, so n = 3 is the top prisoner and the one left uncovered. Orders
  // are spaced ten per slot: slot 2 uses 21 and 22 for the figure and 23 and 24 for its cover,
  // which keeps a cover above its own figure and below the next slot.
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    const ElementDraw* d = p[static_cast<size_t>(n)];
    const bool hidden = n < 3;
    EXPECT_EQ(d->_ColorSprite->sortingOrder, n * 10 + 1);
    EXPECT_EQ(d->_NoColorSprite->sortingOrder, n * 10 + 2);
    EXPECT_EQ(d->_specialTexture->sortingOrder, n * 10 + 1);
    EXPECT_EQ(d->_hideSprite->activeSelf(), hidden);
    // The mask is the opposite of the cover: it is switched off while the prisoner is hidden and
    // on once it can be seen.
    EXPECT_EQ(d->_spriteMask->enabled(), !hidden);
    if (hidden) {
      EXPECT_EQ(d->_hideColorSprite->sortingOrder, n * 10 + 3);
      EXPECT_EQ(d->_hideNoColorSprite->sortingOrder, n * 10 + 4);
    }
  }
  // Uncovers slot 2 directly, without a move on the board. This must switch the cover off and the
  // mask on and leave the sorting orders and the sprite unchanged.
  b->Elements()[2]->UnHide();
  EXPECT_FALSE(p[2]->_hideSprite->activeSelf());
  EXPECT_TRUE(p[2]->_spriteMask->enabled());
  EXPECT_EQ(p[2]->_hideColorSprite->sortingOrder, 23);  // orders stay as they were
  EXPECT_EQ(p[2]->_hideNoColorSprite->sortingOrder, 24);
  EXPECT_EQ(p[2]->_ColorSprite->sprite, "prisoner_0_m_clothes");
}

TEST_F(GameSceneSkins, APrisonerHandedToSlotFiveTakesThatSlotsOrders) {
  StartAt(151);  // six slots a cell
  Bottle* from = factory->Bottles().at(0);
  Bottle* to = factory->Bottles().back();
  // The last cell must have six slots and an empty sixth one, as the handover below needs a free
  // target.
  ASSERT_EQ(to->Elements().size(), 6u);
  ASSERT_EQ(to->Elements()[5]->DrawElement(), nullptr);
  Element* source = from->Elements()[5];
  ElementDraw* d = source->DrawElement();
  ASSERT_NE(d, nullptr);
  // Passes the drawn object together with its colour, as a slot holds both. The orders then follow
  // from the receiving slot: 5 * 10 + 1 = 51 and 5 * 10 + 2 = 52.
  to->Elements()[5]->SetDrawElement(d->gameObject(), source->ElementColor());
  EXPECT_EQ(d->_ColorSprite->sortingOrder, 51);
  EXPECT_EQ(d->_NoColorSprite->sortingOrder, 52);
}

}  // namespace
