/*
 * Polls the engine's ad screen once a frame and mirrors it into the scene: the current full-screen
 * show drives the overlay, its texts and the Close button, and the last banner in the list drives
 * the strip. Refresh stores the id, kind and start time when a show with a new id appears.
 * CountdownOver and Close measure against that stored state, so they refuse a show that Refresh
 * has not seen yet.
 */
#include "services/AdScreenUI.h"

#include <cmath>
#include <string>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/services/AdNetworks.h"
#include "engine/services/AdScreen.h"

namespace velmora {

namespace {

std::string Seconds(double remaining) {
  // Rounding up keeps "1 s" on screen until the wait is really over: 4.2 left reads "5 s" and 0.2
  // left reads "1 s".
  return std::to_string(static_cast<int>(std::ceil(remaining))) + " s";
}

}  // namespace

void AdScreenUI::OnEnable() {
  engine::AdScreen::AttachPresenter();
  attached_ = true;
}

void AdScreenUI::OnDisable() {
  // Only an attachment made by OnEnable is undone, so attach and detach calls stay paired.
  if (attached_) engine::AdScreen::DetachPresenter();
  attached_ = false;
}

void AdScreenUI::Start() {
  if (engine::Button* close = _closeButton.Get()) {
    // Cleared first so that one press runs Close once, whatever was wired before.
    close->onClick.RemoveAllListeners();
    close->onClick.AddListener(engine::Action<>::Bind<&AdScreenUI::Close>(this));
  }
  Refresh();
}

void AdScreenUI::Update() {
  Refresh();
}

double AdScreenUI::Elapsed() const {
  return engine::Time::realtimeAsDouble() - startedAt_;
}

void AdScreenUI::Refresh() {
  const engine::AdShow* show = engine::AdScreen::Showing();
  // The clock restarts only on a new id; restarting it for the same show would hold the countdown
  // at its full wait.
  if (show && show->id != showId_) {
    showId_ = show->id;
    rewarded_ = show->kind == engine::AdKind::Rewarded;
    startedAt_ = engine::Time::realtimeAsDouble();
    if (engine::Text* title = _title.Get()) {
      title->text = "Test advertisement \xE2\x80\x94 " + show->network + ", " + show->placement;
    }
    if (engine::Text* detail = _detail.Get()) {
      detail->text = show->adUnit.empty()
                         ? (rewarded_ ? "Rewarded video" : "Interstitial")
                         : (rewarded_ ? "Rewarded video, " : "Interstitial, ") + show->adUnit;
    }
  }
  if (engine::GameObject* overlay = _overlay.Get()) {
    // Compared first so that SetActive is called only on a change, not every frame.
    if (overlay->activeSelf() != (show != nullptr)) overlay->SetActive(show != nullptr);
  }
  if (show) {
    const double elapsed = Elapsed();
    const double wait = rewarded_ ? REWARD_SECONDS : INTERSTITIAL_CLOSE_SECONDS;
    const bool over = elapsed >= wait;
    if (engine::Text* countdown = _countdown.Get()) {
      if (rewarded_) {
        countdown->text =
            over ? "Reward earned: close to collect it" : "Reward in " + Seconds(wait - elapsed);
      } else {
        countdown->text = over ? "Close it to play on" : "Close in " + Seconds(wait - elapsed);
      }
    }
    // A rewarded video can be left at any time (unpaid); an interstitial only after its wait.
    if (engine::Button* close = _closeButton.Get()) close->interactable = rewarded_ || over;
  } else {
    // Forgetting the id makes the next show count as new and start its own countdown.
    showId_ = 0;
  }

  const auto& banners = engine::AdScreen::Banners();
  if (engine::GameObject* strip = _banner.Get()) {
    if (strip->activeSelf() != !banners.empty()) strip->SetActive(!banners.empty());
  }
  if (!banners.empty()) {
    if (engine::Text* text = _bannerText.Get()) {
      const engine::AdShow& top = banners.back();
      text->text = "Test banner \xE2\x80\x94 " + top.network + ", " +
                   (top.adUnit.empty() ? top.placement : top.adUnit);
    }
  }
}

bool AdScreenUI::CountdownOver() const {
  const engine::AdShow* show = engine::AdScreen::Showing();
  return show && show->id == showId_ &&
         Elapsed() >= (rewarded_ ? REWARD_SECONDS : INTERSTITIAL_CLOSE_SECONDS);
}

void AdScreenUI::Close() {
  const engine::AdShow* show = engine::AdScreen::Showing();
  // If the show changed since the last Refresh, startedAt_ and rewarded_ still describe the
  // previous one, so the press is ignored.
  if (!show || show->id != showId_) return;
  const bool over = Elapsed() >= (rewarded_ ? REWARD_SECONDS : INTERSTITIAL_CLOSE_SECONDS);
  if (!rewarded_ && !over) return;
  // A rewarded video closed at 3 of its 5 seconds ends as Skipped, and from 5 seconds on as
  // Finished. An interstitial gets here only after its 2 seconds, so it is Finished.
  engine::AdScreen::End(rewarded_ && !over ? engine::ShowResult::Skipped : engine::ShowResult::Finished);
  Refresh();
}

}  // namespace velmora
