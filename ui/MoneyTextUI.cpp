#include "ui/MoneyTextUI.h"

#include <string>

#include "engine/Log.h"
#include "engine/Text.h"
#include "progression/GameDataManager.h"

namespace velmora {

void MoneyTextUI::Start() {
  GameDataManager* wallet = GameDataManager::Instance();
  if (!wallet) {
    engine::Debug::LogError("MoneyTextUI: there is no GameDataManager in the scene");
    return;
  }
  _wallet = wallet;
  wallet->UpdateCoinsEventSubscribe(engine::Action<>::Bind<&MoneyTextUI::Refresh>(this));
  Refresh();
}

// The label lives as long as the wallet in play; this only keeps a torn-down label from being called.
void MoneyTextUI::OnDestroy() {
  if (GameDataManager* wallet = _wallet.Get()) {
    wallet->UpdateCoinsEventUnSubscribe(engine::Action<>::Bind<&MoneyTextUI::Refresh>(this));
  }
}

void MoneyTextUI::Refresh() {
  engine::Text* label = _text.Get();
  if (!label) {
    engine::Debug::LogError("MoneyTextUI: the coin label (_text) is not set");
    return;
  }
  if (GameDataManager* wallet = _wallet.Get()) label->text = std::to_string(wallet->GetCoins());
}

}  // namespace velmora
