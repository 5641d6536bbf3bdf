/*
 * Runs the level-complete panel from its opening to the start of the next level. Enabling it leads
 * to ShowPrizePanel, where SkipPrize picks between the prize face and the well-done face and fills
 * the gift pool on the way. GetAdsPrize draws from that pool and hands the gift out at once. The
 * level's coins take another path: ShowWellDonePanel sets _totalMoney, AddReward may raise it, and
 * NextLVL pays it. The prize marker kept by PlayerStat is what stops a level from showing its
 * prize face again.
 */
#include "progression/NextLVLControll.h"

#include <string>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Random.h"
#include "engine/Saturate.h"
#include "engine/Text.h"
#include "presentation/GameAssetsManager.h"
#include "presentation/PrisonerShopDatabase.h"
#include "progression/ExtraRewardControl.h"
#include "progression/GameDataManager.h"
#include "progression/ItemPrizeWidget.h"
#include "progression/LevelManager.h"
#include "progression/PlayerStat.h"
#include "progression/Rewarder.h"
#include "services/AdsControl.h"

namespace velmora {

namespace {

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

// Adding and removing must use the same binding, or RemoveListener would not find the listener.
engine::Action<> NextLVLAction(NextLVLControll* panel) {
  return engine::Action<>::Bind<&NextLVLControll::NextLVL>(panel);
}

}  // namespace

int NextLVLControll::Level() const {
  PlayerStat* player = PlayerStat::Player();
  return player ? player->CurrentLVL() : 0;
}

bool NextLVLControll::CheckPrize() const {
  return Level() % 5 == 0;
}

void NextLVLControll::OnDisable() {
  if (engine::Button* next = _nextLVLBTN.Get()) next->onClick.RemoveListener(NextLVLAction(this));
  // ShowWellDonePanel only turns this offer on, so an unused offer from level 5 would otherwise
  // still be showing at level 6.
  if (ExtraRewardControl* extra = _extraReward.Get()) extra->gameObject()->SetActive(false);
}

void NextLVLControll::ShowPrizePanel() {
  // Without a player Level() gives 0, which CheckPrize would count as a prize level, so the panel
  // stops here.
  if (!PlayerStat::Player()) {
    engine::Debug::LogError("NextLVLControll: there is no PlayerStat in the scene");
    return;
  }
  if (SkipPrize()) {
    ShowWellDonePanel();
    return;
  }
  SetShown(_panelWellDone, false);
  SetShown(_panelPrize, true);
  // GetAdsPrize leaves this panel shown, so the gift of an earlier opening has to be hidden.
  SetShown(_currentPrizePanel, false);
  if (CheckPrize()) {
    StartRoutine(ShowPrizeFull());
  } else {
    ShowPrizePart();
  }
}

// Besides answering, this refills the gift pool whenever the level is above the stored marker.
// Level 1 gets a pool too but still skips the prize face.
bool NextLVLControll::SkipPrize() {
  const int level = Level();
  // Each level number deals with its prize face once, however often it is replayed.
  if (PlayerStat::GetLastPrizeLvl() >= level) return true;
  FullGifts();
  return level < 2;
}

// Builds the pool afresh from the races not owned at this moment. Two unowned races give 2 race
// and 6 coin entries; with no race left there are 5 coin entries, so the pool is not empty
// afterwards.
void NextLVLControll::FullGifts() {
  _gifts.clear();
  const GameAssetsManager* assets = GameAssetsManager::Instance();
  const PrisonerShopDatabase* races = assets ? assets->GetPrisonerShop() : nullptr;
  if (!races) engine::Debug::LogError("NextLVLControll: no race catalogue; the gift pool holds coins only");
  const int raceCount = races ? races->Count() : 0;
  GameDataManager* wallet = GameDataManager::Instance();
  if (raceCount > 0 && !wallet) {
    engine::Debug::LogError("NextLVLControll: there is no GameDataManager; no race can be a gift");
  }
  for (int i = 0; i < raceCount && wallet; ++i) {
    if (!wallet->IsRacePurchased(i)) _gifts.emplace_back(GiftType::RACE, i);
  }
  // Three coin entries per unowned race keep a race at one draw in four while any is left.
  const int unowned = static_cast<int>(_gifts.size());
  const int moneyCount = unowned > 0 ? 3 * unowned : 5;
  // Range leaves out its upper bound for ints, as the index draw in GetAdsPrize also relies on, so
  // the amounts are 10, 20, 30, 40 or 50.
  for (int i = 0; i < moneyCount; ++i) _gifts.emplace_back(GiftType::MONEY, 10 * engine::Random::Range(1, 6));
}

// The first stretch is shorter because level 1 has no prize face: levels 2, 3 and 4 give 25, 50
// and 75. Later stretches have four steps of 20, so level 7 gives 40 and level 9 gives 80. A
// multiple of 5 would give 0, but those levels show the full prize instead.
int NextLVLControll::GetCurrentPercents() const {
  const int level = Level();
  if (level >= 2 && level <= 4) return 25 * (level - 1);
  return engine::PositiveMod(level, 5) * 20;
}

void NextLVLControll::ShowPrizePart() {
  SetShown(_prizeFull, false);
  SetShown(_prizePart, true);
  SetShown(_nextLvlPrizeButton, true);
  SetShown(_adsPrizeButton, false);
  SetShown(_nextLvlSmallPrizeButton, false);
  const int percents = GetCurrentPercents();
  if (engine::Text* label = _prizePercents.Get()) {
    label->text = std::to_string(percents) + "%";
  } else {
    engine::Debug::LogError("NextLVLControll: _prizePercents is not set");
  }
  // Never quite full: the gift itself is only reached on the prize level.
  if (engine::Image* gift = _giftImage.Get()) {
    // The highest value, 80 percent, fills about 0.62 of the picture.
    gift->fillAmount = static_cast<float>(percents) / 130.0f;
  } else {
    engine::Debug::LogError("NextLVLControll: _giftImage is not set");
  }
}

engine::Routine NextLVLControll::ShowPrizeFull() {
  SetShown(_prizeFull, true);
  SetShown(_adsPrizeButton, true);
  SetShown(_prizePart, false);
  SetShown(_nextLvlPrizeButton, false);
  SetShown(_nextLvlSmallPrizeButton, false);
  // The routine is suspended here, and GetAdsPrize may stop it before the small button is
  // revealed.
  co_await engine::WaitSeconds(SMALL_BUTTON_DELAY);
  SetShown(_nextLvlSmallPrizeButton, true);
}

void NextLVLControll::ShowPrizeAds() {
  if (!ShowRewardedAdFor<&NextLVLControll::GetAdsPrize>(this, "GetAdsPrize")) {
    engine::Debug::LogError("NextLVLControll: there is no AdsControl in the scene");
  }
}

void NextLVLControll::GetAdsPrize() {
  // Tested before the marker is set, so an empty pool does not use up this level's prize.
  if (_gifts.empty()) {
    engine::Debug::LogError("NextLVLControll: the gift pool is empty; no gift is given");
    return;
  }
  engine::PlayerPrefs::Batch batch;  // the prize marker and the gift are stored together
  const int level = Level();
  PlayerStat::SetLastPrizeLvl(level);
  SetShown(_prizeFull, false);
  SetShown(_nextLvlPrizeButton, true);
  StopAllRoutines();  // the small button's reveal is no longer wanted
  SetShown(_nextLvlSmallPrizeButton, false);
  SetShown(_adsPrizeButton, false);
  SetShown(_currentPrizePanel, true);

  const GiftData gift =
      _gifts[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_gifts.size())))];
  ItemPrizeWidget* widget = _itemPrizeWidget.Get();
  if (!widget) engine::Debug::LogError("NextLVLControll: _itemPrizeWidget is not set");
  GameDataManager* wallet = GameDataManager::Instance();
  if (!wallet) engine::Debug::LogError("NextLVLControll: there is no GameDataManager; the gift is lost");

  // Gift coins go to the wallet and to PlayerStat right away; they are not part of _totalMoney, so
  // NextLVL does not pay them again.
  if (gift.Type == GiftType::MONEY) {
    const GameAssetsManager* assets = GameAssetsManager::Instance();
    if (widget) widget->Init(assets ? assets->GetCoinImage() : std::string(), GiftType::MONEY, gift.Id);
    if (PlayerStat* player = PlayerStat::Player()) player->AddMoney(static_cast<float>(gift.Id));
    if (wallet) wallet->AddCoins(gift.Id);
    return;
  }
  const GameAssetsManager* assets = GameAssetsManager::Instance();
  const PrisonerShopDatabase* races = assets ? assets->GetPrisonerShop() : nullptr;
  const Prisoner* race = races ? races->GetPrisoner(gift.Id) : nullptr;
  if (!race)
    engine::Debug::LogError("NextLVLControll: race " + std::to_string(gift.Id) + " is not in the catalogue");
  // For a race, Id is a catalogue index and not an amount, so 0 is passed to hide the number
  // label.
  if (widget) widget->Init(race ? race->maleGender : std::string(), GiftType::RACE, 0);
  if (wallet) {
    // The pool held only races not owned when it was filled, which meets AddPurchasedRace's demand
    // for new ones. The race is then selected at once.
    wallet->AddPurchasedRace(gift.Id);
    wallet->SetSelectedRace(gift.Id, PrisonerGender::Male);
  }
}

void NextLVLControll::ShowWellDonePanel() {
  // From now on this level skips the prize face: leaving without the advertisement gives up the gift.
  PlayerStat::SetLastPrizeLvl(Level());
  SetShown(_panelWellDone, true);
  SetShown(_panelPrize, false);
  if (engine::Button* next = _nextLVLBTN.Get()) {
    // Replace rather than add, so a second visit of this face cannot pay twice.
    next->onClick.RemoveListener(NextLVLAction(this));
    next->onClick.AddListener(NextLVLAction(this));
  } else {
    engine::Debug::LogError("NextLVLControll: _nextLVLBTN is not set");
  }
  if (CheckPrize()) {
    if (ExtraRewardControl* extra = _extraReward.Get()) {
      extra->gameObject()->SetActive(true);
    } else {
      engine::Debug::LogError("NextLVLControll: _extraReward is not set");
    }
  }
  Rewarder* rewarder = Rewarder::Instance();
  if (!rewarder) engine::Debug::LogError("NextLVLControll: there is no Rewarder in the scene");
  // Assigned and not added, so an amount from an earlier opening, including its AddReward share,
  // does not carry over.
  _totalMoney = rewarder ? rewarder->ColculateReward() : 0;
  ShowReward();
}

// Changes only the pending total and its label. It has to come after ShowWellDonePanel, which
// overwrites the total, and before NextLVL, which pays it.
void NextLVLControll::AddReward(int amount) {
  _totalMoney += amount;
  ShowReward();
}

void NextLVLControll::ShowReward() {
  if (engine::Text* label = rewardAmountText.Get()) {
    label->text = std::to_string(_totalMoney);
  } else {
    engine::Debug::LogError("NextLVLControll: rewardAmountText is not set");
  }
}

void NextLVLControll::NextLVL() {
  // The reward, the passed mark and the next level are stored together: a kill in between must not
  // keep the coins and lose the level, which would also lock every later one.
  engine::PlayerPrefs::Batch batch;
  // Read before CompleteLevel, which has PlayerStat move on to the next level. Levels 1 and 2 and
  // multiples of 5 go without the interstitial; 3, 4 and 6 are the first to ask for it.
  const int level = Level();
  if (level > 2 && level % 5 != 0) {
    if (AdsControl* ads = AdsControl::Instance()) {
      ads->ShowAdsVideo();
    } else {
      engine::Debug::LogError("NextLVLControll: there is no AdsControl; no interstitial");
    }
  }
  if (GameDataManager* wallet = GameDataManager::Instance()) {
    wallet->AddCoins(_totalMoney);
  } else {
    engine::Debug::LogError("NextLVLControll: there is no GameDataManager; the coins are not paid");
  }
  // The same total is paid a second time into PlayerStat's separate money, which takes a float;
  // whole numbers are exact there up to 16777216.
  if (PlayerStat* player = PlayerStat::Player()) player->AddMoney(static_cast<float>(_totalMoney));
  if (LevelManager* levels = LevelManager::Instance()) {
    levels->CompleteLevel();
  } else {
    engine::Debug::LogError("NextLVLControll: there is no LevelManager; the level cannot be completed");
  }
  gameObject()->SetActive(false);
}

}  // namespace velmora
