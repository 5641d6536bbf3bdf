/*
 * Holds the state behind test-mode ads, a screen of shows and banners plus the networks in use, in
 * a runtime part created on first access. A full-screen show enters through Begin and, in
 * interactive mode, waits until End or the last DetachPresenter passes a result to its stored
 * callback. Banners go through SetBanner instead, but both kinds are recorded for TakeShown and
 * take ids from one counter. A presenter must be attached before an interactive Begin, or the show
 * fails.
 */
#include "engine/services/AdNetworks.h"

#include <algorithm>
#include <utility>

#include "engine/RuntimeParts.h"
#include "engine/services/AdScreen.h"
#include "engine/services/TestAdNetworks.h"

namespace engine {

namespace {

struct Screen {
  bool interactive = false;
  int presenters = 0;
  // Guards show and onEnd: End clears this flag but leaves the old show data in place.
  bool hasShow = false;
  AdShow show;
  std::function<void(ShowResult)> onEnd;
  std::vector<AdShow> banners;
  std::vector<AdShow> shown;
  uint64_t serial = 0;
};

struct Installed {
  std::unique_ptr<TestFirstAdNetwork> testFirst = std::make_unique<TestFirstAdNetwork>();
  std::unique_ptr<TestSecondAdNetwork> testSecond = std::make_unique<TestSecondAdNetwork>();
  IFirstAdNetwork* first = nullptr;
  ISecondAdNetwork* second = nullptr;
  TestAdControl firstControl;
  TestAdControl secondControl;
};

}  // namespace

// The ad screen and the installed networks belong to the runtime.
struct detail::AdsPart {
  Screen screen;
  Installed networks;
};

void detail::AdsPartDeleter::operator()(AdsPart* part) const {
  delete part;
}

namespace {

detail::AdsPart& Ads() {
  auto& ads = detail::Parts().ads;
  if (!ads) ads.reset(new detail::AdsPart());
  return *ads;
}
Screen& TheScreen() {
  return Ads().screen;
}
Installed& Networks() {
  return Ads().networks;
}

}  // namespace

const char* ShowResultName(ShowResult result) {
  switch (result) {
    case ShowResult::Failed:
      return "failed";
    case ShowResult::Skipped:
      return "skipped";
    case ShowResult::Finished:
      return "finished";
  }
  return "failed";
}

bool AdScreen::Interactive() {
  return TheScreen().interactive;
}
void AdScreen::SetInteractive(bool interactive) {
  TheScreen().interactive = interactive;
}

const AdShow* AdScreen::Showing() {
  return TheScreen().hasShow ? &TheScreen().show : nullptr;
}

void AdScreen::End(ShowResult result) {
  Screen& s = TheScreen();
  if (!s.hasShow) return;
  s.hasShow = false;
  // The callback is moved out and its slot emptied before the call, so it may start the next show
  // itself: Begin finds the screen free, and the new callback is not wiped afterwards.
  auto onEnd = std::move(s.onEnd);
  s.onEnd = nullptr;
  if (onEnd) onEnd(result);
}

const std::vector<AdShow>& AdScreen::Banners() {
  return TheScreen().banners;
}

std::vector<AdShow> AdScreen::TakeShown() {
  return std::exchange(TheScreen().shown, {});
}

void AdScreen::AttachPresenter() {
  ++TheScreen().presenters;
}
void AdScreen::DetachPresenter() {
  Screen& s = TheScreen();
  if (s.presenters > 0) --s.presenters;
  // Nobody can close a show any more: it ends as skipped rather than waiting for good.
  if (s.presenters == 0 && s.hasShow) End(ShowResult::Skipped);
}

uint64_t AdScreen::Begin(AdShow show, std::function<void(ShowResult)> onEnd) {
  Screen& s = TheScreen();
  show.id = ++s.serial;
  // Recorded before the checks below, so scripted and failed shows also turn up in TakeShown. In
  // scripted mode onEnd is dropped uncalled, and the caller has to deliver the result.
  s.shown.push_back(show);
  if (!s.interactive) return show.id;
  if (s.presenters == 0 || s.hasShow) {
    // Nothing to show it on (or another show covers the screen): the show fails.
    if (onEnd) onEnd(ShowResult::Failed);
    return show.id;
  }
  s.hasShow = true;
  s.show = std::move(show);
  s.onEnd = std::move(onEnd);
  return s.show.id;
}

void AdScreen::SetBanner(const std::string& network, const AdShow* banner) {
  Screen& s = TheScreen();
  auto it =
      std::find_if(s.banners.begin(), s.banners.end(), [&](const AdShow& b) { return b.network == network; });
  if (!banner) {
    if (it != s.banners.end()) s.banners.erase(it);
    return;
  }
  if (it != s.banners.end()) {
    // The same banner again keeps its id and place. A changed one is appended with a new id: with
    // first and second up, changing first gives the order second, first.
    if (it->placement == banner->placement && it->adUnit == banner->adUnit) return;
    s.banners.erase(it);
  }
  AdShow entry = *banner;
  entry.kind = AdKind::Banner;
  entry.id = ++s.serial;
  s.banners.push_back(entry);
  s.shown.push_back(entry);
}

// Mode and presenter count survive, because presenters already attached still have their detach to
// come. A waiting show is dropped without its callback, and ids restart from 1.
void AdScreen::Reset() {
  Screen& s = TheScreen();
  const bool interactive = s.interactive;
  const int presenters = s.presenters;
  s = Screen{};
  s.interactive = interactive;
  s.presenters = presenters;
}

IFirstAdNetwork* AdNetworks::First() {
  Installed& n = Networks();
  return n.first ? n.first : n.testFirst.get();
}

ISecondAdNetwork* AdNetworks::Second() {
  Installed& n = Networks();
  return n.second ? n.second : n.testSecond.get();
}

void AdNetworks::SetFirst(IFirstAdNetwork* network) {
  Networks().first = network;
}
void AdNetworks::SetSecond(ISecondAdNetwork* network) {
  Networks().second = network;
}

TestAdControl& AdNetworks::FirstControl() {
  return Networks().firstControl;
}
TestAdControl& AdNetworks::SecondControl() {
  return Networks().secondControl;
}

void AdNetworks::Tick() {
  Installed& n = Networks();
  n.testFirst->Tick();
  n.testSecond->Tick();
}

// Networks set through SetFirst or SetSecond stay installed. Pointers to the old test networks die
// here, so fetch them again.
void AdNetworks::ResetAll() {
  Installed& n = Networks();
  n.testFirst = std::make_unique<TestFirstAdNetwork>();
  n.testSecond = std::make_unique<TestSecondAdNetwork>();
  n.firstControl = TestAdControl{};
  n.secondControl = TestAdControl{};
  AdScreen::Reset();
}

}  // namespace engine
