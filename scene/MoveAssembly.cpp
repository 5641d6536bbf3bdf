#include "scene/MoveAssembly.h"

#include <string>

#include "boosters/BackController.h"
#include "boosters/BackUIControl.h"
#include "boosters/BottleAdder.h"
#include "boosters/MenuEnable.h"
#include "core/BottleFactory.h"
#include "core/ElementSwitcher.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "presentation/FillEffectAnimation.h"
#include "presentation/HummerVFX.h"
#include "presentation/VFXSpiner.h"
#include "progression/PlayerStat.h"
#include "scene/ScreenLayout.h"
#include "ui/Constants.h"

namespace velmora {

namespace {

engine::GameObject* RoundButton(engine::Scene& scene, engine::GameObject* canvas, const char* name,
                                const char* icon, engine::Vector2 anchor, engine::Color tint) {
  engine::GameObject* object = scene.CreateObject(name, canvas);
  auto* rect = object->AddComponent<engine::RectTransform>();
  rect->anchorMin = anchor;
  rect->anchorMax = anchor;
  rect->sizeDelta = {170, 170};
  auto* disc = object->AddComponent<engine::Image>();
  disc->sprite = "ui_button_round";
  disc->color = tint;  // the glyphs are white
  object->AddComponent<engine::Button>();
  engine::GameObject* glyph = scene.CreateObject(std::string(name) + ".Icon", object);
  auto* glyphRect = glyph->AddComponent<engine::RectTransform>();
  glyphRect->sizeDelta = {110, 110};
  auto* image = glyph->AddComponent<engine::Image>();
  image->sprite = icon;
  image->raycastTarget = false;
  return object;
}

// A booster's corner: its count on a dark disc (white digits read on the light button), or the
// advertisement badge in the same place when the count is used up.
struct CountBadge {
  engine::Text* text;
  engine::GameObject* adIcon;
};

CountBadge AddCountBadge(engine::Scene& scene, engine::GameObject* button) {
  engine::GameObject* amount = scene.CreateObject(button->name() + ".Amount", button);
  auto* amountRect = amount->AddComponent<engine::RectTransform>();
  amountRect->anchoredPosition = {55, 55};
  amountRect->sizeDelta = {70, 70};
  auto* disc = amount->AddComponent<engine::Image>();
  disc->sprite = "ui_button_round";
  disc->color = engine::Color(0.78f, 0.16f, 0.2f, 1);
  disc->raycastTarget = false;
  auto* text = amount->AddComponent<engine::Text>();
  text->fontSize = 44;
  // Its own drawing order, so the open menu can put the number behind itself.
  amount->AddComponent<engine::Canvas>()->sortingOrder = MenuEnable::CLOSED_ORDER;
  engine::GameObject* adIcon = scene.CreateObject(button->name() + ".AdIcon", button);
  auto* adRect = adIcon->AddComponent<engine::RectTransform>();
  adRect->anchoredPosition = {55, 55};
  adRect->sizeDelta = {80, 80};
  auto* adImage = adIcon->AddComponent<engine::Image>();
  adImage->sprite = "icon_ad";
  adImage->raycastTarget = false;
  adIcon->SetActive(false);
  return {text, adIcon};
}

}  // namespace

void AddFillEffect(engine::Scene& scene, engine::GameObject* vfx) {
  vfx->AddComponent<VFXSpiner>();
  auto* burst = scene.CreateObject("Burst", vfx);
  auto* burstSprite = burst->AddComponent<engine::SpriteRenderer>();
  burstSprite->sprite = "vfx_burst";
  burstSprite->size = {6, 6};
  burstSprite->sortingOrder = 90;
  // The hammer turns about the end of its handle, down onto the gate.
  auto* hammer = scene.CreateObject("Hammer", vfx);
  hammer->transform().SetLocalPosition({2.6f, -1.6f, 0});
  auto* hammerArt = scene.CreateObject("HammerArt", hammer);
  hammerArt->transform().SetLocalPosition({-0.95f, 1.3f, 0});
  auto* hammerSprite = hammerArt->AddComponent<engine::SpriteRenderer>();
  hammerSprite->sprite = "vfx_hammer";
  hammerSprite->size = {3, 3};
  hammerSprite->sortingOrder = 92;
  auto* audio = vfx->AddComponent<engine::AudioSource>();
  audio->outputParameter = Constants::MIXER_SOUNDS_PARAMETER;
  auto* look = vfx->AddComponent<FillEffectAnimation>();
  look->hammer = hammer;
  look->burst = burstSprite;
  auto* hummer = vfx->AddComponent<HummerVFX>();
  hummer->audioSource = audio;
  hummer->audioClips = {"hammer1", "hammer2"};
}

void AssembleMoves(engine::Scene& scene, engine::GameObject* canvas, ElementSwitcher* switcher,
                   BottleFactory* factory, PlayerStat* player) {
  // Undo: the number while back turns remain, the advertisement badge at zero.
  engine::GameObject* back =
      RoundButton(scene, canvas, "BackButton", "icon_undo", {0.15f, BOTTOM_BUTTON_ANCHOR_Y},
                  engine::Color(0.27f, 0.55f, 0.92f, 1));
  CountBadge backBadge = AddCountBadge(scene, back);
  auto* backController = back->AddComponent<BackController>();
  backController->AdIcon = backBadge.adIcon;
  backController->AmountText = backBadge.text->gameObject();
  auto* backUI = back->AddComponent<BackUIControl>();
  backUI->_text = backBadge.text;
  backUI->_adsIcon = backBadge.adIcon;

  // Extra cell: the spare prisons while there are any, the advertisement badge at zero.
  engine::GameObject* extra =
      RoundButton(scene, canvas, "ExtraBottleButton", "icon_extra_cell", {0.38f, BOTTOM_BUTTON_ANCHOR_Y},
                  engine::Color(0.26f, 0.70f, 0.42f, 1));
  CountBadge extraBadge = AddCountBadge(scene, extra);
  auto* adder = extra->AddComponent<BottleAdder>();
  adder->_amountText = extraBadge.text;
  adder->AdIcon = extraBadge.adIcon;

  // Restart puts the board back as it was laid out; the history names slots of the old bottles.
  engine::GameObject* restart =
      RoundButton(scene, canvas, "RestartButton", "icon_restart", {0.85f, BOTTOM_BUTTON_ANCHOR_Y},
                  engine::Color(0.95f, 0.58f, 0.20f, 1));
  auto& restartClick = restart->GetComponent<engine::Button>()->onClick;
  restartClick.AddSceneListener(engine::Action<>::Bind<&BottleFactory::Restart>(factory));
  restartClick.AddSceneListener(engine::Action<>::Bind<&ElementSwitcher::ClearHistory>(switcher));

  // Every accepted move counts a step.
  switcher->_onTurnMade.AddSceneListener(
      engine::Action<>::Bind<static_cast<void (PlayerStat::*)()>(&PlayerStat::AddStep)>(player));
  // A new layout makes the old history meaningless.
  player->onNextLVL.AddSceneListener(engine::Action<>::Bind<&ElementSwitcher::ClearHistory>(switcher));
}

}  // namespace velmora
