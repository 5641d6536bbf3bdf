#include "shop/ShopUI.h"

#include <string>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Toggle.h"

namespace velmora {

namespace {

void SetActive(const engine::Ref<engine::GameObject>& object, bool value, const char* what) {
  if (engine::GameObject* o = object.Get()) {
    o->SetActive(value);
  } else {
    engine::Debug::LogError(std::string(what) + " is not set");
  }
}

}  // namespace

void ShopUI::Start() {
  if (engine::Button* open = _openShopButton.Get()) {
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
  SetActive(_shopUI, true, "ShopUI: _shopUI");
}
void ShopUI::CloseShop() {
  SetActive(_shopUI, false, "ShopUI: _shopUI");
}
void ShopUI::ShowRaceContent(bool on) {
  SetActive(_raceShopContent, on, "ShopUI: _raceShopContent");
}
void ShopUI::ShowPrisonContent(bool on) {
  SetActive(_prisonShopContent, on, "ShopUI: _prisonShopContent");
}

void CloseShopFix::Start() {
  engine::Debug::Log("REMOVE THIS CLASS ON REFACTORING");
}

void CloseShopFix::Close() {
  SetActive(_shopUI, false, "CloseShopFix: _shopUI");
  SetActive(_menuUI, false, "CloseShopFix: _menuUI");
}

}  // namespace velmora
