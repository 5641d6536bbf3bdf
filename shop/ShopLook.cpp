/*
 * Works out both looks afresh from the wallet in LateUpdate, so the code that spends coins, pages
 * or selects a race never has to notify them.
 */
#include "shop/ShopLook.h"

#include <charconv>
#include <string>

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "progression/GameDataManager.h"
#include "shop/RaceCardUI.h"

namespace velmora {

bool PriceLook::Affordable(const std::string& price, int coins) {
  long long value = 0;
  auto [end, ec] = std::from_chars(price.data(), price.data() + price.size(), value);
  // The whole text must parse as a number: "1100" against 900 coins is dimmed, while "SELECT", an
  // empty text or a number too large for long long counts as affordable.
  if (ec != std::errc() || end != price.data() + price.size() || price.empty()) return true;
  return value <= coins;
}

void PriceLook::LateUpdate() {
  engine::Text* price = _price.Get();
  const GameDataManager* wallet = GameDataManager::Instance();
  if (!price || !wallet) return;
  const bool can = Affordable(price->text, wallet->GetCoins());
  engine::Color shown = priceColor;
  if (!can) shown = {0.78f, 0.80f, 0.84f, 0.55f};
  price->color = shown;
  if (engine::Image* coin = _coin.Get()) coin->color.a = can ? 1.0f : 0.45f;
}

void RaceInUseBadge::LateUpdate() {
  const RaceCardUI* card = _card.Get();
  engine::GameObject* badge = _badge.Get();
  const GameDataManager* wallet = GameDataManager::Instance();
  if (!card || !badge || !wallet) return;
  const bool inUse = card->RaceIndex() == wallet->GetSelectedRaceIndex();
  // Switched only on a change, so SetActive is not called every frame.
  if (badge->activeSelf() != inUse) badge->SetActive(inUse);
}

}  // namespace velmora
