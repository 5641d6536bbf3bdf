/*
 * Imitates two ad networks inside the process, with AdScreen showing the ads. Calls from the game
 * mostly record what was asked and when; the per-frame Tick of each network then finishes loads,
 * ends shows and tells the game. Both run in one of two modes: when AdScreen is interactive, real
 * time and a random fill decide, otherwise frame numbers and the values in AdNetworks' controls
 * do. The first network hands out separate ad objects that carry their own state and events, while
 * the second keeps a single state for all placements and reports to listeners.
 */
#include "engine/services/TestAdNetworks.h"

#include <algorithm>
#include <utility>

#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/services/AdScreen.h"

namespace engine {

namespace {

constexpr const char* kFirst = "first";
constexpr const char* kSecond = "second";

// Interactive loads take the configured time and fill with the configured share; a setting of the
// wrong form means nothing ever fills.
bool LoadSettingsUsable() {
  const Settings& s = Settings::Current();
  return s.Valid("adLoadSeconds") && s.Valid("adFill");
}

// A zero or negative setting means no wait, so the load is due at the next Tick.
double LoadSeconds() {
  const double seconds = Settings::Current().adLoadSeconds;
  return seconds > 0 ? seconds : 0;
}

// The two ends are settled without drawing, so they leave the random sequence where it was. In
// between, a fill of 0.25 accepts a draw of 0.1 and turns down 0.25.
bool Fills(RandomGenerator& random) {
  const float fill = Settings::Current().adFill;
  if (fill >= 1.0f) return true;
  if (fill <= 0.0f) return false;
  return random.Value() < fill;
}

const char* KindName(AdKind kind) {
  switch (kind) {
    case AdKind::Banner:
      return "banner";
    case AdKind::Interstitial:
      return "interstitial";
    case AdKind::Rewarded:
      return "rewarded";
  }
  return "ad";
}

}  // namespace

namespace detail {

// One ad object of the first network: a banner view, an interstitial or a rewarded ad.
class TestAdObject : public IRewardedAd,
                     public IBannerView,
                     public std::enable_shared_from_this<TestAdObject> {
 public:
  // The generator belongs to the network and is shared by its ads, so one ad's draw shifts the
  // next one's. It is used only in Tick, which the network itself calls.
  TestAdObject(std::string unit, AdKind kind, RandomGenerator* fill)
      : unit_(std::move(unit)), kind_(kind), fill_(fill), valid_(IsAdUnitId(unit_)) {}

  void LoadAd(const AdRequest&) override {
    if (destroyed_) return;
    if (!valid_) {
      if (!warned_)
        Debug::LogWarning(std::string("First ad network: '") + unit_ + "' is not an ad unit id; the " +
                          KindName(kind_) + " never loads");
      warned_ = true;
      return;
    }
    // A call while a load is still pending does get through and restarts the wait: with a load
    // time of 2 s, asking at 10.0 and again at 11.0 makes the ad due at 13.0.
    if (loaded_ || showing_) return;
    loading_ = true;
    askedFrame_ = Time::frameCount();
    dueAt_ = Time::realtimeAsDouble() + LoadSeconds();
  }

  bool IsLoaded() const override {
    // Outside interactive mode the control is read on every call, so an ad that has loaded stops
    // counting as loaded while the control says not ready.
    return loaded_ && !destroyed_ && (AdScreen::Interactive() || AdNetworks::FirstControl().ready);
  }

  void Show() override {
    if (!IsLoaded() || showing_) {
      Debug::LogWarning(std::string("First ad network: the ") + KindName(kind_) +
                        " is not loaded; nothing is shown");
      return;
    }
    // A load is good for one show; the game has to call LoadAd again, which has no effect until
    // this show has ended.
    loaded_ = false;
    showing_ = true;
    hasEnd_ = false;
    showFrame_ = Time::frameCount();
    AdShow show;
    show.network = kFirst;
    show.placement = KindName(kind_);
    show.adUnit = unit_;
    show.kind = kind_;
    // The screen's callback must not keep the ad alive; an end reported after the ad is gone is
    // ignored.
    std::weak_ptr<TestAdObject> self = weak_from_this();
    AdScreen::Begin(show, [self](ShowResult result) {
      if (auto ad = self.lock()) {
        ad->hasEnd_ = true;
        ad->end_ = result;
      }
    });
  }

  void Hide() override {
    // Never set back, so a load that finishes after Hide still counts as loaded but puts nothing
    // on the screen.
    hidden_ = true;
    AdScreen::SetBanner(kFirst, nullptr);
  }

  void Destroy() override {
    if (destroyed_) return;
    destroyed_ = true;
    loading_ = loaded_ = false;
    // A hidden banner has already been taken off the screen by Hide, so only one that was not
    // hidden is cleared here.
    if (kind_ == AdKind::Banner && !hidden_) AdScreen::SetBanner(kFirst, nullptr);
  }

  bool destroyed() const { return destroyed_; }

  // Called once a frame; the network holds a reference meanwhile, so a handler may destroy this ad.
  void Tick() {
    // A show cut short by Destroy therefore raises neither the reward nor the closed event.
    if (destroyed_) return;
    if (loading_) TickLoad();
    if (showing_) TickShow();
  }

 private:
  void TickLoad() {
    if (AdScreen::Interactive()) {
      // Unusable settings leave the request pending rather than failing it, so it can still finish
      // once they become usable.
      if (!LoadSettingsUsable() || Time::realtimeAsDouble() < dueAt_) return;
      loading_ = false;
      // A request the network cannot fill simply fails; the game asks again when it needs one.
      if (!Fills(*fill_)) return;
    } else {
      // An ad asked for on frame 10 loads on frame 11 at the earliest, and stays pending for as
      // long as the control is not ready.
      if (Time::frameCount() <= askedFrame_ || !AdNetworks::FirstControl().ready) return;
      loading_ = false;
    }
    loaded_ = true;
    if (kind_ == AdKind::Banner && !hidden_) {
      AdShow banner;
      banner.network = kFirst;
      banner.placement = KindName(kind_);
      banner.adUnit = unit_;
      banner.kind = AdKind::Banner;
      AdScreen::SetBanner(kFirst, &banner);
    }
  }

  void TickShow() {
    if (!AdScreen::Interactive()) {
      if (Time::frameCount() <= showFrame_) return;
      hasEnd_ = true;
      // Read when the show ends, not when it starts, and it replaces whatever result the screen
      // reported.
      end_ = AdNetworks::FirstControl().result;
    }
    if (!hasEnd_) return;
    // Cleared before the events are raised, so a handler can already call LoadAd for the next ad.
    showing_ = false;
    hasEnd_ = false;
    // The reward comes before the close, and its handler may destroy the ad, which is why
    // destroyed_ is looked at again before OnAdClosed.
    if (kind_ == AdKind::Rewarded && end_ == ShowResult::Finished) OnUserEarnedReward.Invoke();
    if (!destroyed_) OnAdClosed.Invoke();
  }

  std::string unit_;
  AdKind kind_;
  RandomGenerator* fill_;
  bool valid_;
  bool warned_ = false;
  // At most one of loading_, loaded_ and showing_ is true: LoadAd refuses the other two states,
  // TickLoad turns loading into loaded, and Show turns loaded into showing.
  bool loading_ = false;
  bool loaded_ = false;
  bool showing_ = false;
  bool hidden_ = false;
  bool destroyed_ = false;
  bool hasEnd_ = false;
  ShowResult end_ = ShowResult::Finished;
  int askedFrame_ = 0;
  int showFrame_ = 0;
  double dueAt_ = 0;
};

}  // namespace detail

// --- First network ----------------------------------------------------------------------------------

TestFirstAdNetwork::TestFirstAdNetwork() = default;
TestFirstAdNetwork::~TestFirstAdNetwork() = default;

void TestFirstAdNetwork::Initialize(Function<void()> onComplete) {
  // Only the first call sets the frame: after calls on frames 5 and 9 it stays 5. Callbacks from
  // later calls are still queued and run at the next Tick.
  if (initFrame_ < 0) initFrame_ = Time::frameCount();
  if (onComplete) initCallbacks_.push_back(std::move(onComplete));
}

Shared<IBannerView> TestFirstAdNetwork::MakeBannerView(const std::string& adUnitId, AdSize, AdPosition) {
  auto ad = std::make_shared<detail::TestAdObject>(adUnitId, AdKind::Banner, &fill_);
  // The list holds weak references, so the caller owns the ad; one that the game lets go of is no
  // longer ticked.
  objects_.push_back(ad);
  return ad;
}

Shared<IInterstitialAd> TestFirstAdNetwork::MakeInterstitial(const std::string& adUnitId) {
  auto ad = std::make_shared<detail::TestAdObject>(adUnitId, AdKind::Interstitial, &fill_);
  objects_.push_back(ad);
  return ad;
}

Shared<IRewardedAd> TestFirstAdNetwork::MakeRewarded(const std::string& adUnitId) {
  auto ad = std::make_shared<detail::TestAdObject>(adUnitId, AdKind::Rewarded, &fill_);
  objects_.push_back(ad);
  return ad;
}

void TestFirstAdNetwork::Tick() {
  if (initFrame_ >= 0 && Time::frameCount() > initFrame_ && !initCallbacks_.empty()) {
    initialized_ = true;
    // The list is emptied before the callbacks run, so one that calls Initialize again adds to a
    // fresh list, served at the next Tick, and does not disturb this loop.
    auto callbacks = std::exchange(initCallbacks_, {});
    for (auto& callback : callbacks) callback();
  } else if (initFrame_ >= 0 && Time::frameCount() > initFrame_) {
    initialized_ = true;
  }
  // Handlers may make new ads while this runs: tick the ones there were at the start.
  std::vector<std::shared_ptr<detail::TestAdObject>> live;
  for (const auto& weak : objects_) {
    if (auto ad = weak.lock(); ad && !ad->destroyed()) live.push_back(std::move(ad));
  }
  for (const auto& ad : live) ad->Tick();
  // Ads destroyed by a handler in this Tick go at once. One that was merely released is still held
  // by live here, so its entry goes at the next Tick.
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                [](const std::weak_ptr<detail::TestAdObject>& w) {
                                  auto ad = w.lock();
                                  return !ad || ad->destroyed();
                                }),
                 objects_.end());
}

int TestFirstAdNetwork::LiveObjects() const {
  int count = 0;
  for (const auto& weak : objects_) {
    if (auto ad = weak.lock(); ad && !ad->destroyed()) ++count;
  }
  return count;
}

// --- Second network ---------------------------------------------------------------------------------

const std::vector<std::string>& TestSecondAdNetwork::Placements() {
  static const std::vector<std::string> placements = {"Interstitial_Android", "Rewarded_Android",
                                                      "Banner_Android",       "Interstitial_iOS",
                                                      "Rewarded_iOS",         "Banner_iOS"};
  return placements;
}

TestSecondAdNetwork::TestSecondAdNetwork() = default;

void TestSecondAdNetwork::AddListener(IAdsListener* listener) {
  // Null and repeated listeners are ignored, so a listener is told once per notification however
  // often it was added.
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
    listeners_.push_back(listener);
  }
}

void TestSecondAdNetwork::RemoveListener(IAdsListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void TestSecondAdNetwork::Notify(const std::function<void(IAdsListener&)>& call) {
  // The copy keeps the loop valid when a listener adds or removes others; one added during the
  // round first hears the next notification.
  const std::vector<IAdsListener*> snapshot = listeners_;
  for (IAdsListener* listener : snapshot) {
    // One removed by an earlier listener of this round is not told.
    if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) call(*listener);
  }
}

void TestSecondAdNetwork::Later(std::function<void()> run) {
  // Stamped with the current frame, and Tick runs only older entries: something queued on frame 7
  // runs on frame 8 at the earliest.
  due_.push_back({Time::frameCount(), std::move(run)});
}

void TestSecondAdNetwork::Fail(const std::string& placementId, const std::string& message) {
  // Put off so that the caller's Show returns before its listeners hear of the failure; the error
  // is told first, then the failed finish.
  Later([this, placementId, message] {
    Notify([&](IAdsListener& l) { l.OnAdError(message); });
    Notify([&](IAdsListener& l) { l.OnAdFinished(placementId, ShowResult::Failed); });
  });
}

void TestSecondAdNetwork::Initialize(const std::string& gameId, bool testMode) {
  if (initializing_ || initialized_) return;
  // A malformed id leaves both flags false, so a later call with a proper id is still accepted.
  // After an accepted one, further calls do nothing.
  if (!IsGameId(gameId)) {
    Later([this, gameId] {
      Notify([&](IAdsListener& l) {
        l.OnAdError("Second ad network: '" + gameId + "' is not a game id; not initialised");
      });
    });
    Debug::LogWarning("Second ad network: '" + gameId + "' is not a game id; no ads will be ready");
    return;
  }
  gameId_ = gameId;
  testMode_ = testMode;
  initializing_ = true;
  initFrame_ = Time::frameCount();
  initDueAt_ = Time::realtimeAsDouble() + LoadSeconds();
}

bool TestSecondAdNetwork::IsReady() const {
  // A running show makes the whole network not ready, so a second Show meanwhile ends in Fail.
  if (!initialized_ || showing_) return false;
  return AdScreen::Interactive() ? filled_ : AdNetworks::SecondControl().ready;
}

void TestSecondAdNetwork::Show(const std::string& placementId) {
  const auto& known = Placements();
  if (std::find(known.begin(), known.end(), placementId) == known.end()) {
    Fail(placementId, "Second ad network: no placement '" + placementId + "'");
    return;
  }
  if (!IsReady()) {
    Fail(placementId, "Second ad network: no advertisement is ready for '" + placementId + "'");
    return;
  }
  showing_ = true;
  // One fill serves whichever placement is shown first, and showing it uses it up.
  filled_ = false;
  hasEnd_ = false;
  showingPlacement_ = placementId;
  showFrame_ = Time::frameCount();
  Later([this, placementId] { Notify([&](IAdsListener& l) { l.OnAdStarted(placementId); }); });
  AdShow show;
  show.network = kSecond;
  show.placement = placementId;
  // Tests for a prefix: Rewarded_iOS is a rewarded ad, and a known placement with another
  // beginning is shown as an interstitial.
  show.kind = placementId.rfind("Rewarded", 0) == 0 ? AdKind::Rewarded : AdKind::Interstitial;
  // Only notes the result; the next Tick to see it ends the show and tells the listeners.
  screenShow_ = AdScreen::Begin(show, [this](ShowResult result) {
    hasEnd_ = true;
    end_ = result;
  });
}

void TestSecondAdNetwork::ShowBanner(const std::string& placementId) {
  if (!initialized_) {
    Later([this] {
      Notify([&](IAdsListener& l) { l.OnAdError("Second ad network: not initialised; no banner"); });
    });
    return;
  }
  // Nothing is drawn yet: Tick hands the banner to the screen on each frame while it is wanted, so
  // a changed placement is picked up there too.
  bannerWanted_ = true;
  bannerPlacement_ = placementId;
}

void TestSecondAdNetwork::HideBanner() {
  bannerWanted_ = false;
  AdScreen::SetBanner(kSecond, nullptr);
}

void TestSecondAdNetwork::EndShow(const std::string& placementId, ShowResult result) {
  // Cleared before the listeners are told, so one that asks IsReady is not refused because of the
  // show that has just ended.
  showing_ = false;
  hasEnd_ = false;
  // The next ad starts loading only now: with a load time of 5 s, a show ending at 30.0 allows the
  // next fill from 35.0.
  nextFillAt_ = Time::realtimeAsDouble() + LoadSeconds();
  Notify([&](IAdsListener& l) { l.OnAdFinished(placementId, result); });
}

void TestSecondAdNetwork::Tick() {
  const int frame = Time::frameCount();
  const double now = Time::realtimeAsDouble();
  // Notifications asked for before this frame, in order; ones added meanwhile wait a frame.
  std::vector<Due> ready;
  // Entries that must wait are gathered at the front, both groups keeping their order. On frame
  // 12, stamps 11, 12, 11 leave the 12 queued and run the two 11s. They are moved out of due_
  // before running because they may call Later, which grows it.
  auto split =
      std::stable_partition(due_.begin(), due_.end(), [&](const Due& d) { return d.afterFrame >= frame; });
  ready.assign(std::make_move_iterator(split), std::make_move_iterator(due_.end()));
  due_.erase(split, due_.end());
  for (Due& d : ready) d.run();

  if (initializing_) {
    const bool done =
        AdScreen::Interactive() ? (LoadSettingsUsable() && now >= initDueAt_) : frame > initFrame_;
    if (done) {
      initializing_ = false;
      initialized_ = true;
      // The first fill waits a load time of its own after initialising: with 3 s, an Initialize at
      // 0 is done at 3 and an ad can fill from 6. With 0 s both happen in this Tick.
      nextFillAt_ = now + LoadSeconds();
    }
  }
  if (initialized_ && AdScreen::Interactive() && !filled_ && !showing_ && LoadSettingsUsable() &&
      now >= nextFillAt_) {
    filled_ = Fills(fill_);
    // After a failed draw the next try waits at least one fixed step, even when the load time is
    // 0.
    if (!filled_) nextFillAt_ = now + (LoadSeconds() > Time::kFixedStep ? LoadSeconds() : Time::kFixedStep);
  }
  const bool readyNow = IsReady();
  // Listeners hear only of the change to ready, once for each of the four placements that are not
  // banners.
  if (readyNow && !wasReady_) {
    for (const std::string& placement : Placements()) {
      if (placement.rfind("Banner", 0) != 0) Notify([&](IAdsListener& l) { l.OnAdReady(placement); });
    }
  }
  // Taken before a show is ended below, so the Tick that ends it still records not ready, and the
  // next time an ad is ready it is announced again.
  wasReady_ = readyNow;

  if (bannerWanted_ && initialized_) {
    AdShow banner;
    banner.network = kSecond;
    banner.placement = bannerPlacement_;
    banner.kind = AdKind::Banner;
    AdScreen::SetBanner(kSecond, &banner);
  }

  if (showing_) {
    if (!AdScreen::Interactive() && frame > showFrame_) {
      hasEnd_ = true;
      end_ = AdNetworks::SecondControl().result;
    }
    // Last in the Tick on purpose: OnAdStarted, queued by Show, runs at the top, so even a show
    // that ends on the very next frame reports its start before its finish.
    if (hasEnd_) EndShow(showingPlacement_, end_);
  }
}

}  // namespace engine
