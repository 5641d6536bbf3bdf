/*
 * Builds the shop screen and the free-race offer as hidden panels and hands their parts to the
 * components that run them. AssembleShop finds the menu objects, loads the offers, builds the shop
 * and then the free-race panel, which needs the shop panel, and gives the result to the
 * LevelManager. Both screens show a race through the same card and purchase row builders, kept
 * apart by a name prefix. The databases are shared pointers held by the components, while ShopData
 * is a local of AssembleShop, so nothing may keep a reference into it.
 */
#include "scene/ShopAssembly.h"

#include <string>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/ToggleGroup.h"
#include "presentation/Catalogues.h"
#include "progression/LevelManager.h"
#include "scene/GameData.h"
#include "scene/UiKit.h"
#include "shop/ItemShop.h"
#include "shop/PrisonerInfoUI.h"
#include "shop/ShopData.h"
#include "shop/ShopLook.h"
#include "shop/ShopPrisonUI.h"
#include "shop/ShopPurchaseButtonUI.h"
#include "shop/ShopPurchaseGroupUI.h"
#include "shop/ShopRaceUI.h"
#include "shop/ShopUI.h"
#include "ui/MoneyTextUI.h"

namespace velmora {

namespace {

using engine::GameObject;
using engine::Vector2;
using namespace ui;

// The height follows from the width: 380 * 3.4 / 2.6 is about 497. Change both together or the art
// is stretched.
const Vector2 kPreviewSize{380, 497};  // the prisoner art's 2.6 : 3.4

engine::Button* Arrow(GameObject* parent, const std::string& name, float x, float y, const char* glyph) {
  return TextButton(parent, name, {x, y}, glyph, kRound, {140, 140}, 72);
}

// The race card: preview, name, description and the grouped gender toggles.
PrisonerInfoUI* BuildRaceCard(GameObject* parent, const std::string& prefix, float top) {
  // top is the centre of the preview, and the other parts hang from it at fixed offsets. With top
  // 330 the name is at 20, the description at -100 and the toggles at -260. The texts and the
  // picture start empty, since the race to show is not known here.
  auto* card = parent->AddComponent<PrisonerInfoUI>();
  card->_prisonerImage =
      Picture(Node(parent, prefix + ".Preview", kCentre, {0, top}, kPreviewSize), "", kWhite, false);
  card->_prisonerRaceName =
      Words(Node(parent, prefix + ".Name", kCentre, {0, top - 310}, {900, 100}), "", 72, kInk);
  card->_prisonerRaceDescription =
      Words(Node(parent, prefix + ".Description", kCentre, {0, top - 430}, {860, 150}), "", 40, kInk);
  GameObject* genders = Node(parent, prefix + ".Genders", kCentre, {0, top - 590}, {620, 120});
  // Male starts on and female off, so the group begins with one choice made.
  auto* group = genders->AddComponent<engine::ToggleGroup>();
  engine::Toggle* male = Switch(genders, prefix + ".Male", {-160, 0}, "Male", {290, 120}, true);
  engine::Toggle* female = Switch(genders, prefix + ".Female", {160, 0}, "Female", {290, 120}, false);
  group->Register(male);
  group->Register(female);
  card->_maleGenderToggle = male;
  card->_femaleGenderToggle = female;
  return card;
}

// The previous / purchase / next row with both faces of the purchase button.
ShopPurchaseGroupUI* BuildPurchaseRow(GameObject* parent, const std::string& prefix, float y,
                                      const std::string& buyName) {
  // The prefix goes into every object name of the row, so the shop's rows and the free-race row
  // can be told apart in one scene.
  GameObject* row = Node(parent, prefix + ".Row", kCentre, {0, y}, {940, 170});
  auto* group = row->AddComponent<ShopPurchaseGroupUI>();
  // The arrows stay inside the frame of the card the row sits on (its rim included).
  group->_prewButton = Arrow(row, prefix + ".Prev", -350, 0, "<");
  // An arrow is 140 wide, so this one spans 280 to 420. That clears the purchase button, which
  // ends at 230, and stays within the row's half width of 470.
  group->_nextButton = Arrow(row, prefix + ".Next", 350, 0, ">");

  const std::string buyPrefix = prefix + "." + buyName;
  GameObject* buyObject = Node(row, buyPrefix, kCentre, {0, 0}, {460, 160});
  Picture(buyObject, "ui_button", kGo);
  auto* buy = buyObject->AddComponent<ShopPurchaseButtonUI>();
  buy->_purchaseButton = buyObject->AddComponent<engine::Button>();
  // The price face and the ad face are both stretched over the same button, so they are meant to
  // be shown one at a time.
  GameObject* price = Stretched(buyObject, buyPrefix + ".Price");
  buy->_buyContent = price;
  buy->_priceText = Words(price, "", 64);
  GameObject* coin = Node(price, buyPrefix + ".Coin", {0, 0.5f}, {70, 0}, {90, 90});
  engine::Image* coinImage = Picture(coin, "icon_coin", kWhite, false);
  buy->_coinMark = coin;
  // A price the coins do not cover is dimmed.
  auto* look = buyObject->AddComponent<PriceLook>();
  look->_price = buy->_priceText;
  look->_coin = coinImage;
  GameObject* ad = Stretched(buyObject, buyPrefix + ".Ad");
  buy->_advertisementContent = ad;
  Picture(Node(ad, buyPrefix + ".Ad.Icon", {0, 0.5f}, {75, 0}, {100, 100}), "icon_ad", kWhite, false);
  Words(Node(ad, buyPrefix + ".Ad.Label", kCentre, {40, 0}, {300, 140}), "Free", 60);
  // Comes after both faces and the coin mark are assigned, so that the row starts with neither
  // face showing until a component picks one.
  buy->HideAll();
  group->_purchaseButton = buy;
  return group;
}

// The tab and the free-race offer are given the same race database. The shop and menu panels are
// needed only for the CloseShopFix at the end.
void BuildRaceTab(GameObject* content, const std::shared_ptr<const PrisonerShopDatabase>& races,
                  GameObject* shopPanel, GameObject* menuPanel) {
  auto* tab = content->AddComponent<ShopRaceUI>();
  tab->_prisonersDB = races;
  // With the card at 330 the toggles end at -320, and the purchase row at -500 starts at -415,
  // which leaves 95 units between them.
  tab->_raceShopInfo = BuildRaceCard(content, "RaceShop", 330);
  tab->_purchaseGroup = BuildPurchaseRow(content, "RaceShop", -500, "Buy");
  // The race the prisoners wear now: a badge on the card's corner.
  GameObject* badge = Node(content, "RaceShop.InUse", kCentre, {290, 520}, {260, 80});
  Picture(badge, "ui_button", kGo, false);
  Words(Stretched(badge, "RaceShop.InUse.Label"), "In use", 40);
  // The badge covers x 160 to 420, while the preview ends at 190, so it overlaps only the corner.
  // It starts hidden, and RaceInUseBadge gets both the tab and the badge so it can relate one to
  // the other.
  badge->SetActive(false);
  auto* inUse = content->AddComponent<RaceInUseBadge>();
  inUse->_card = tab;
  inUse->_badge = badge;
  auto* fix = content->AddComponent<CloseShopFix>();
  fix->_shopUI = shopPanel;
  fix->_menuUI = menuPanel;
}

// The picture is the same icon for every prison item. Only the description and the purchase row
// are handed to the tab, so those are the parts it can change.
void BuildPrisonTab(GameObject* content, const std::shared_ptr<const PrisonItemDatabase>& items) {
  Picture(Node(content, "PrisonShop.Picture", kCentre, {0, 300}, {400, 400}), "icon_prison", kWhite, false);
  auto* tab = content->AddComponent<ShopPrisonUI>();
  tab->_itemsDB = items;
  tab->_itemDescription =
      Words(Node(content, "PrisonShop.Description", kCentre, {0, -60}, {700, 260}), "", 90, kInk);
  tab->_purchaseGroup = BuildPurchaseRow(content, "PrisonShop", -500, "Buy");
}

void BuildItemTab(GameObject* content, const ShopData& data) {
  // Extra bottles for the legacy money.
  Words(Node(content, "BottleShop.Title", kCentre, {0, 580}, {900, 90}), "Extra bottles", 60, kInk);
  GameObject* bottles = Node(content, "BottleShop", kCentre, {0, 360}, {940, 330});
  auto* bottleShop = bottles->AddComponent<BottleShop>();
  // Every offer is built at the same spot, one on top of the other, and BottleShop gets them all
  // to page through with the arrows.
  for (size_t i = 0; i < data.bottleOffers.size(); ++i) {
    const BottleOffer& offer = data.bottleOffers[i];
    const std::string n = std::to_string(i);
    // The wording depends on the count and the way of paying: one bottle by ad reads "+1 bottle
    // for an ad", and two for coins read "+2 bottles for " followed by the price text.
    std::string what = "+";
    what += std::to_string(offer.bottleToAdd);
    what += offer.bottleToAdd == 1 ? " bottle" : " bottles";
    GameObject* text = Node(bottles, "BottleShop.Item." + n, kCentre, {0, 90}, {800, 110});
    Words(text, what + (offer.getByAds ? " for an ad" : " for " + PriceText(offer.coinsCost)), 52, kInk);
    engine::Button* buy =
        TextButton(bottles, "BottleShop.Buy." + n, {0, -80}, offer.getByAds ? "Watch" : "Buy",
                   offer.getByAds ? kAd : kGo, {440, 150});
    if (offer.getByAds) Badge(buy->gameObject(), "icon_ad", 100);
    auto* item = buy->gameObject()->AddComponent<BottleShopItem>();
    item->bottleToAdd = offer.bottleToAdd;
    item->getByAds = offer.getByAds;
    item->_coinsCost = offer.coinsCost;
    buy->onClick.AddSceneListener(engine::Action<>::Bind<&BottleShopItem::RewardAddBottle>(item));
    // The two lists grow together, so index i is the text and the buy button of the same offer.
    // Adding to one without the other would pair an offer's text with the wrong button.
    bottleShop->_bottleShopItemsText.emplace_back(text);
    bottleShop->_bottleShopBuyBTNs.emplace_back(buy->gameObject());
  }
  Arrow(bottles, "BottleShop.Prev", -380, -80, "<")
      ->onClick.AddSceneListener(engine::Action<>::Bind<&BottleShop::PreviousItem>(bottleShop));
  Arrow(bottles, "BottleShop.Next", 380, -80, ">")
      ->onClick.AddSceneListener(engine::Action<>::Bind<&BottleShop::NextItem>(bottleShop));

  // Element skins for the legacy money.
  Words(Node(content, "SkinShop.Title", kCentre, {0, 90}, {900, 90}), "Skins", 60, kInk);
  GameObject* skins = Node(content, "SkinShop", kCentre, {0, -300}, {940, 700});
  auto* raceShop = skins->AddComponent<RaceShop>();
  engine::Button* next = Arrow(skins, "SkinShop.Next", 380, -230, ">");
  engine::Button* previous = Arrow(skins, "SkinShop.Prev", -380, -230, "<");
  engine::Button* buy = TextButton(skins, "SkinShop.Buy", {0, -230}, "", kGo, {440, 150});
  // The button is made with an empty caption and its label is then found by name, so this relies
  // on TextButton calling the label by the button's name plus ".Label". Renaming the button means
  // changing this string too.
  engine::Text* cost = buy->gameObject()->FindChild("SkinShop.Buy.Label")->GetComponent<engine::Text>();
  // Unlike the bottle offers, the skins share one buy button, one price text and one pair of
  // arrows. Each item holds pointers to all of them, and only the item's own picture object is
  // switched on or off.
  for (size_t i = 0; i < data.skinOffers.size(); ++i) {
    const SkinOffer& offer = data.skinOffers[i];
    GameObject* object = Node(skins, "SkinShop.Item." + std::to_string(i), kCentre, {0, 80}, {300, 392});
    Picture(object, offer.picture, kWhite, false);
    object->SetActive(i == 0);  // the panel starts on its first offer
    auto* item = object->AddComponent<RaceShopItem>();
    item->_cost = offer.cost;
    item->_spriteToBuy = offer.sprite;
    item->_costText = cost;
    item->_buyBTN = buy;
    item->_nextBTN = next;
    item->_previosBTN = previous;
    item->_raceShop = raceShop;
    raceShop->_raceShopItems.emplace_back(item);
  }
}

}  // namespace

GameObject* BuildItemPanels(GameObject* parent, const ShopData& data) {
  // The same place and size as the tab contents of the shop screen.
  GameObject* content = Node(parent, "ItemShopContent", kCentre, {0, -70}, {1000, 1420});
  Picture(content, "ui_panel");
  content->SetActive(false);  // its items wire their buttons when it is shown, once their data is set
  BuildItemTab(content, data);
  return content;
}

namespace {

// Returns the shop panel, which the free-race offer needs as well. The menu panel must have a
// parent, because ShopUI is added there.
GameObject* BuildShopScreen(GameObject* menuPanel, GameObject* mainMenu, const Catalogues& catalogues,
                            const ShopData& data) {
  GameObject* shop = Stretched(menuPanel, "ShopPanel");
  Picture(shop, "ui_white", kBack);
  shop->SetActive(false);
  Words(Node(shop, "ShopPanel.Title", {0.5f, 1}, {0, -120}, {500, 120}), "Shop", 90);
  GameObject* close = Node(shop, "ShopCloseButton", {1, 1}, {-110, -120}, {150, 150});
  Picture(close, "ui_button_round", kRound);
  auto* closeButton = close->AddComponent<engine::Button>();
  Picture(Node(close, "ShopCloseButton.Icon", kCentre, {0, 0}, {90, 90}), "icon_close", kWhite, false);
  Picture(Node(shop, "ShopCoins.Icon", {0, 1}, {90, -120}, {80, 80}), "icon_coin", kWhite, false);
  GameObject* coins = Node(shop, "ShopCoins", {0, 1}, {240, -120}, {200, 80});
  engine::Text* coinsText = Words(coins, "", 56);
  // The icon ends 130 units from the left edge and this box starts at 140, so left alignment keeps
  // the amount beside the icon however few digits it has.
  coinsText->alignment = engine::TextAlign::Left;
  coins->AddComponent<MoneyTextUI>()->_text = coinsText;

  GameObject* tabs = Node(shop, "ShopTabs", kCentre, {0, 720}, {1000, 130});
  auto* group = tabs->AddComponent<engine::ToggleGroup>();
  engine::Toggle* raceTab = Switch(tabs, "RaceTab", {-215, 0}, "Races", {400, 130}, true);
  engine::Toggle* prisonTab = Switch(tabs, "PrisonTab", {215, 0}, "Prisons", {400, 130}, false);
  for (engine::Toggle* t : {raceTab, prisonTab}) group->Register(t);

  // The tab contents lie on top of each other, so the flags given here must agree with the toggles
  // above: Races on, Prisons off.
  auto content = [shop](const std::string& name, bool on) {
    GameObject* object = Node(shop, name, kCentre, {0, -70}, {1000, 1420});
    Picture(object, "ui_panel");
    object->SetActive(on);
    return object;
  };
  GameObject* raceContent = content("RaceShopContent", true);
  GameObject* prisonContent = content("PrisonShopContent", false);
  BuildRaceTab(raceContent, catalogues.prisonerShop, shop, menuPanel);
  BuildPrisonTab(prisonContent, data.prisonItems);

  engine::Button* open = TextButton(mainMenu, "ShopOpenButton", {-165, -200}, "Shop", kGo, {300, 160});
  // Closing the shop goes back to the menu face, also when the shop was opened without it.
  closeButton->onClick.AddSceneListener([ref = engine::Ref<GameObject>(mainMenu)] {
    // The listener holds a Ref and checks it, so a press after the menu is gone does nothing.
    if (GameObject* m = ref.Get()) m->SetActive(true);
  });

  // ShopUI sits on the menu panel's parent, so hiding the shop or the menu panel does not
  // deactivate its own object.
  auto* shopUI = menuPanel->parent()->AddComponent<ShopUI>();
  shopUI->_shopUI = shop;
  shopUI->_openShopButton = open;
  shopUI->_closeShopButton = closeButton;
  shopUI->_raceToggle = raceTab;
  shopUI->_prisonToggle = prisonTab;
  shopUI->_raceShopContent = raceContent;
  shopUI->_prisonShopContent = prisonContent;
  return shop;
}

GameObject* BuildFreeRace(GameObject* canvas, const std::shared_ptr<const PrisonerShopDatabase>& races,
                          GameObject* shopPanel, GameObject* menuPanel) {
  // Order 15 keeps the offer below the login form, whose canvas uses 25.
  GameObject* offer = Stretched(Canvas(canvas, "FreeRaceCanvas", 15), "FreeRacePanel");
  Picture(offer, "ui_white", kDim);  // the board waits until a race is taken
  offer->SetActive(false);
  GameObject* card = Node(offer, "FreeRace.Card", kCentre, {0, 0}, {960, 1440});
  Picture(card, "ui_panel");
  Words(Node(card, "FreeRace.Title", kCentre, {0, 585}, {860, 100}), "A free race!", 76, kInk);
  Words(Node(card, "FreeRace.Subtitle", kCentre, {0, 500}, {860, 60}),
        "Pick one to keep: it is yours for good", 40, kInk);
  auto* ui = offer->AddComponent<FreeRaceUI>();
  ui->_prisonersDB = races;
  // The card is set lower than in the shop to make room for the title: the preview's top is at
  // 468.5, just under the subtitle's lower edge at 470. At 330 it would run into it.
  ui->_raceShopInfo = BuildRaceCard(card, "FreeRace", 220);
  ui->_purchaseGroup = BuildPurchaseRow(card, "FreeRace", -560, "Take");
  ui->_selectFreeRace = offer;
  auto* fix = offer->AddComponent<CloseShopFix>();
  fix->_shopUI = shopPanel;
  fix->_menuUI = menuPanel;
  return offer;
}

}  // namespace

void AssembleShop(engine::Scene& scene, GameObject* canvas, std::shared_ptr<const Catalogues> catalogues) {
  // Found even when inactive, since either menu object may be hidden while the scene is being put
  // together.
  GameObject* menuPanel = scene.FindIncludingInactive("MenuPanel");
  GameObject* mainMenu = scene.FindIncludingInactive("MainMenu");
  if (!canvas || !menuPanel || !mainMenu || !catalogues) {
    engine::Debug::LogError("Game scene: the shop needs the canvas, the MenuPanel and the MainMenu");
    return;
  }
  ShopData data;
  std::string error;
  if (!LoadShopData(DataFile("shop.json"), data, error)) {
    engine::Debug::LogError("Game scene: " + error + "; the shop has no offers");
    // Drops whatever was read before the failure. The shop screen is still built, so the menu
    // keeps its shop button.
    data = ShopData{};
  }
  GameObject* shop = BuildShopScreen(menuPanel, mainMenu, *catalogues, data);
  GameObject* offer = BuildFreeRace(canvas, catalogues->prisonerShop, shop, menuPanel);
  // The LevelManager must already be in the scene, as this is the one place here that gives it the
  // offer panel.
  if (LevelManager* levels = scene.FindObjectOfType<LevelManager>()) {
    levels->_freeRaceUI = offer;
  } else {
    engine::Debug::LogError("Game scene: no LevelManager; the free race is never offered");
  }
}

}  // namespace velmora
