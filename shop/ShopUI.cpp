/*
 * Wires the shop's open and close buttons and its two tab toggles in Start, to handlers that
 * switch scene objects on and off. Each toggle passes its value straight to its own content, so a
 * tab hides when its toggle goes off. CloseShopFix is a second way out, found by the race tab and
 * the free-race offer on their own object.
 */
#include "shop/ShopUI.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Toggle.h"

namespace velmora {

namespace {

// notSet: the whole line logged when the object is missing.
void SetActive(const engine::Ref<engine::GameObject>& object, bool value, const char* notSet) {
  if (engine::GameObject* o = object.Get()) {
    o->SetActive(value);
  } else {
    engine::Debug::LogError(notSet);
  }
}

}  // namespace

void ShopUI::Start() {
  if (engine::Button* open = _openShopButton.Get()) {
    // Listeners wired by code before are dropped first, so a press runs OpenShop once.
    open->onClick.RemoveAllListeners();
    open->onClick.AddListener(engine::Action<>::Bind<&ShopUI::OpenShop>(this));
  } else {
    engine::Debug::LogError("ShopUI: _openShopButton is not set");
  }
  if (engine::Button* close = _closeShopButton.Get()) {
    close->onClick.RemoveAllListeners();
    close->onClick.AddListener(engine::Action<>::Bind<&ShopUI::CloseShop>(this));
  } else {
    engine::Debug::LogError("ShopUI: _closeShopButton is not set");
  }
  if (engine::Toggle* race = _raceToggle.Get()) {
    race->onValueChanged.RemoveAllListeners();
    // The listener receives the toggle's value, so this one handler both shows and hides the
    // content.
    race->onValueChanged.AddListener(engine::Action<bool>::Bind<&ShopUI::ShowRaceContent>(this));
  } else {
    engine::Debug::LogError("ShopUI: _raceToggle is not set");
  }
  if (engine::Toggle* prison = _prisonToggle.Get()) {
    prison->onValueChanged.RemoveAllListeners();
    prison->onValueChanged.AddListener(engine::Action<bool>::Bind<&ShopUI::ShowPrisonContent>(this));
  } else {
    engine::Debug::LogError("ShopUI: _prisonToggle is not set");
  }
}

void ShopUI::OpenShop() {
  SetActive(_shopUI, true, "ShopUI: _shopUI is not set");
}
void ShopUI::CloseShop() {
  SetActive(_shopUI, false, "ShopUI: _shopUI is not set");
}
void ShopUI::ShowRaceContent(bool on) {
  SetActive(_raceShopContent, on, "ShopUI: _raceShopContent is not set");
}
void ShopUI::ShowPrisonContent(bool on) {
  SetActive(_prisonShopContent, on, "ShopUI: _prisonShopContent is not set");
}

void CloseShopFix::Start() {
  engine::Debug::Log("REMOVE THIS CLASS ON REFACTORING");
}

void CloseShopFix::Close() {
  // The two screens are handled apart: if one is not set, that is logged and the other still
  // closes.
  SetActive(_shopUI, false, "CloseShopFix: _shopUI is not set");
  SetActive(_menuUI, false, "CloseShopFix: _menuUI is not set");
}

}  // namespace velmora
