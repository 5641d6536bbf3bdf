/*
 * Builds the ad service's objects in code rather than from a stored scene. AssembleAds creates one
 * object for the facade and the updater and one for each network wrapper, copying the current
 * settings into the wrappers' fields. Given a canvas, it also has BuildAdScreen make the banner
 * and the overlay, with Place setting rectangles and Label adding texts. The finished pieces are
 * handed to AdScreenUI as plain pointers, so the tree and those fields must change together.
 */
#include "scene/AdsAssembly.h"

#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Text.h"
#include "engine/services/AdNetworks.h"
#include "scene/ScreenLayout.h"
#include "services/AdScreenUI.h"
#include "services/AdmodeCore.h"
#include "services/AdsControl.h"
#include "services/AdsCore.h"

namespace velmora {

namespace {

using engine::GameObject;
using engine::Vector2;

// Equal anchors pin the object to one point of the parent, and `size` is then its own size.
// Anchors that differ stretch it between them and `size` is added to that span, so {0,0} to {1,1}
// with a zero size fills the parent.
GameObject* Place(GameObject* parent, const std::string& name, Vector2 anchorMin, Vector2 anchorMax,
                  Vector2 position, Vector2 size) {
  GameObject* object = parent->CreateChild(name);
  auto* rect = object->AddComponent<engine::RectTransform>();
  rect->anchorMin = anchorMin;
  rect->anchorMax = anchorMax;
  rect->anchoredPosition = position;
  rect->sizeDelta = size;
  return object;
}

// White is the default for text on the coloured button; texts on the light banner and card pass a
// dark ink instead.
engine::Text* Label(GameObject* object, int fontSize, engine::Color color = {1, 1, 1, 1}) {
  auto* text = object->AddComponent<engine::Text>();
  text->fontSize = fontSize;
  text->color = color;
  return text;
}

void BuildAdScreen(GameObject* canvas) {
  GameObject* root = canvas->CreateChild("AdCanvas");
  root->AddComponent<engine::RectTransform>()->Stretch();
  root->AddComponent<engine::Canvas>()->sortingOrder = 60;  // above every panel and message
  auto* screen = root->AddComponent<AdScreenUI>();
  const engine::Color ink{0.16f, 0.17f, 0.24f, 1};

  // The banner first: a full-screen advertisement covers it.
  GameObject* banner = Place(root, "AdBanner", {0, 0}, {1, 0}, {0, BANNER_HEIGHT * 0.5f}, {0, BANNER_HEIGHT});
  auto* strip = banner->AddComponent<engine::Image>();
  strip->sprite = "ui_white";
  strip->color = {0.93f, 0.93f, 0.88f, 1};
  engine::Text* bannerText = Label(Place(banner, "AdBanner.Text", {0, 0}, {1, 1}, {0, 0}, {0, 0}), 40, ink);
  // Only the banner and the overlay are switched off. The root that carries AdScreenUI stays
  // active.
  banner->SetActive(false);

  // The overlay is opaque and a raycast target: nothing under it takes a tap while it shows.
  GameObject* overlay = Place(root, "AdOverlay", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* back = overlay->AddComponent<engine::Image>();
  back->sprite = "ui_white";
  back->color = {0.07f, 0.08f, 0.12f, 1};
  GameObject* card = Place(overlay, "AdOverlay.Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 120}, {940, 760});
  auto* cardImage = card->AddComponent<engine::Image>();
  cardImage->sprite = "ui_panel";
  // A tap on the card passes through to the overlay's own image behind it, which still stops it.
  cardImage->raycastTarget = false;
  // Offsets run from the card's middle, which reaches 380 up and down. The title covers 130 to
  // 330, the detail 20 to 100 and the countdown -175 to -65, so a taller box must keep clear of
  // its neighbours.
  engine::Text* title =
      Label(Place(card, "AdOverlay.Title", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 230}, {880, 200}), 54, ink);
  engine::Text* detail =
      Label(Place(card, "AdOverlay.Detail", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 60}, {880, 80}), 38, ink);
  engine::Text* countdown =
      Label(Place(card, "AdOverlay.Countdown", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -120}, {880, 110}), 60, ink);
  // A child of the overlay, not of the card: the card ends at 120 - 380 = -260 and the button
  // starts at -480 + 80 = -400, which leaves 140 between them. AutoPlay finds this button by its
  // name, so a rename must be made there too.
  GameObject* close = Place(overlay, "AdOverlay.Close", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -480}, {512, 160});
  auto* closeImage = close->AddComponent<engine::Image>();
  closeImage->sprite = "ui_button";
  closeImage->color = {0.32f, 0.52f, 0.86f, 1};
  auto* closeButton = close->AddComponent<engine::Button>();
  GameObject* closeLabel = Place(close, "AdOverlay.Close.Label", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  Label(closeLabel, 60)->text = "Close";
  overlay->SetActive(false);

  screen->_overlay = overlay;
  screen->_title = title;
  screen->_detail = detail;
  screen->_countdown = countdown;
  screen->_closeButton = closeButton;
  screen->_banner = banner;
  screen->_bannerText = bannerText;
}

}  // namespace

void AssembleAds(engine::Scene& scene, GameObject* canvas) {
  const engine::Settings& settings = engine::Settings::Current();

  GameObject* facade = scene.CreateObject("AdsControl");
  facade->AddComponent<engine::AdNetworkUpdater>();  // notifications reach the wrappers once a frame
  facade->AddComponent<AdsControl>();

  // Ids of the wrong form are empty here (the settings said why); their ads never load.
  auto* first = scene.CreateObject("AdmodeCore")->AddComponent<AdmodeCore>();
  first->_bannerAdUnitId = settings.bannerAdUnit;
  first->_interstitialAdUnitId = settings.interstitialAdUnit;
  first->_rewardedAdUnitId = settings.rewardedAdUnit;

  auto* second = scene.CreateObject("AdsCore")->AddComponent<AdsCore>();
  // When the setting is unusable, none of the three fields is written, so the wrapper keeps its
  // defaults. The first network is set up either way.
  if (settings.Valid("adTestMode")) {
    second->_testMode = settings.testMode;
    second->_androidGameID = settings.androidGameId;
    second->_AppleGameID = settings.iosGameId;
  } else {
    // Without knowing whether this is a test build no id is safe to use: the network stays down.
    engine::Debug::LogError(
        "AdsCore: the test-mode setting is unusable; the second ad network is not started");
  }

  // With a null canvas the facade and both wrappers still exist, but there is no AdScreenUI.
  if (canvas) BuildAdScreen(canvas);
}

}  // namespace velmora
