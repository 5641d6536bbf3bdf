/*
 * Holds the provider key and sends each request to the wrapper that the key selects at that
 * moment. The start answer and the change notices can arrive in either order, so flags hold an
 * early first notice until the answer or a timeout settles whether it is a change. A change hides
 * the banners of both networks at once and asks for the new one after a wait.
 */
#include "services/AdsControl.h"

#include <string>

#include "engine/Log.h"
#include "services/AdmodeCore.h"
#include "services/AdsCore.h"
#include "services/OnlineDataCore.h"

namespace velmora {

namespace {

engine::Action<std::string> UpdateListener(AdsControl* self) {
  // Subscribing and unsubscribing both build their listener here, so the removal names the same
  // object and method as the addition.
  return engine::Action<std::string>::Bind<&AdsControl::UpdateSettings>(self);
}

}  // namespace

void AdsControl::Start() {
  instance_ = this;
  OnlineDataCore* online = OnlineDataCore::Instance();
  if (!online) {
    engine::Debug::LogError("AdsControl: there is no OnlineDataCore; the provider stays " + adsType.str());
    return;
  }
  // The routine is this component's, so it never outlives it.
  StartRoutine(online->GetAdsSettings([this](const std::string& key) { SetSettings(key); }));
  online->SubsribeToAdsUpdate(UpdateListener(this));
  subscribed_ = true;
}

void AdsControl::OnDestroy() {
  if (subscribed_) {
    // The database component may be destroyed before this one, so it is looked up again rather
    // than kept.
    if (OnlineDataCore* online = OnlineDataCore::Instance())
      online->UnbsribeToAdsUpdate(UpdateListener(this));
    subscribed_ = false;
  }
  if (instance_ == this) instance_ = nullptr;
}

void AdsControl::SetSettings(const std::string& key) {
  adsType = key;
  answered_ = true;
  // Kept apart from adsType, which later changes overwrite, because the first notice is compared
  // with the answer itself.
  startKey_ = key;
  if (!FirstNetwork()) {
    if (AdsCore* second = AdsCore::Instance()) {
      second->ShowBanner();
    } else {
      engine::Debug::LogError("AdsControl: there is no AdsCore; no banner");
    }
  }
  // The first network's banner was requested when its wrapper started.
  if (noticeWaiting_) {
    const std::string notice = firstNotice_.str();
    noticeWaiting_ = false;
    // With the answer "admod", a held notice "other" is newer and starts a change, while a held
    // "admod" does nothing.
    if (notice != key) ChangeProvider(notice);
  }
}

void AdsControl::UpdateSettings(const std::string& key) {
  if (!noticed_) {
    noticed_ = true;
    if (!answered_) {
      firstNotice_ = key;
      noticeWaiting_ = true;
      StartRoutine(WaitAnswer());
      return;
    }
    // Only the first notice is tested this way; later ones go through ChangeProvider even when the
    // key is the same.
    if (key == startKey_) return;
  }
  noticeWaiting_ = false;  // a later notice supersedes one still waiting for the answer
  ChangeProvider(key);
}

engine::Routine AdsControl::WaitAnswer() {
  // A read that failed never answers: the waiting notice is then taken as it stands.
  co_await engine::WaitRealSeconds(UPDATE_WAIT);
  // An answer that came during the wait has already dealt with the notice, and a later notice has
  // cleared the flag.
  if (!answered_ && noticeWaiting_) {
    const std::string notice = firstNotice_.str();
    noticeWaiting_ = false;
    ChangeProvider(notice);
  }
}

void AdsControl::ChangeProvider(const std::string& key) {
  adsType = key;
  HideBanner();
  // Each change waits on its own; a later one does not cancel it.
  StartRoutine(WaitUpdate());
}

engine::Routine AdsControl::WaitUpdate() {
  co_await engine::WaitRealSeconds(UPDATE_WAIT);
  // The key is read after the wait, so two changes 3 seconds apart both ask for the latest
  // provider's banner, at 10 and 13 seconds.
  if (FirstNetwork()) {
    if (AdmodeCore* first = AdmodeCore::Instance()) first->UpdateRequests();
  } else if (AdsCore* second = AdsCore::Instance()) {
    second->ShowBanner();
  }
}

void AdsControl::ShowRewardedAds(RewardAction action) {
  if (FirstNetwork()) {
    if (AdmodeCore* first = AdmodeCore::Instance()) {
      first->ShowRewardedAd(std::move(action));
      return;
    }
  } else if (AdsCore* second = AdsCore::Instance()) {
    second->ShowRewardedAds(std::move(action));
    return;
  }
  // The action is dropped here without running, so the player gets no reward.
  engine::Debug::LogError("AdsControl: the " + adsType.str() +
                          " network's wrapper is missing; no advertisement");
}

void AdsControl::ShowAdsVideo() {
  if (FirstNetwork()) {
    if (AdmodeCore* first = AdmodeCore::Instance()) first->ShowAds();
  } else if (AdsCore* second = AdsCore::Instance()) {
    second->ShowAdsVideo();
  }
}

void AdsControl::HideBanner() {
  if (AdsCore* second = AdsCore::Instance()) {
    second->HideBanner();
    // Stops a banner routine that is still waiting for the network, which would otherwise show the
    // banner after this hide.
    second->StopAllRoutines();
  }
  if (AdmodeCore* first = AdmodeCore::Instance()) {
    first->HideBanner();
    first->StopAllRoutines();
  }
}

}  // namespace velmora
