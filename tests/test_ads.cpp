// The ad service: the provider key and its routing, both wrappers over the test-mode networks, the
// networks' own schedule, and the screen a test advertisement appears on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/SimDriver.h"
#include "boosters/BottleAddAds.h"
#include "boosters/MenuEnable.h"
#include "core/BottleController.h"
#include "core/BottleFactory.h"
#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Canvas.h"
#include "engine/EventSystem.h"
#include "engine/FoundVector.h"
#include "engine/GameObject.h"
#include "engine/IPlatform.h"
#include "engine/Log.h"
#include "engine/LogSinks.h"
#include "engine/Prefs.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Settings.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/services/AdNetworks.h"
#include "engine/services/AdScreen.h"
#include "engine/services/TestAdNetworks.h"
#include "progression/GameDataManager.h"
#include "progression/PlayerStat.h"
#include "scene/AdsAssembly.h"
#include "scene/AutoPlay.h"
#include "scene/HeadlessGame.h"
#include "services/AdmodeCore.h"
#include "services/AdsControl.h"
#include "services/AdsCore.h"
#include "services/OnlineDataCore.h"
#include "tests/support/TestRuntime.h"

#ifndef VELMORA_SOURCE_DIR
// Unless the build defines it, the settings path below is relative to the folder the tests are
// started from.
#define VELMORA_SOURCE_DIR "."
#endif

namespace velmora {
namespace {

using engine::AdNetworks;
using engine::AdScreen;
using engine::ShowResult;

const std::string kShipped = std::string(VELMORA_SOURCE_DIR) + "/assets/data/settings.json";

// Reads the shipped file anew on each call and returns a copy, so a test can change fields and
// install its own version with Settings::Use while the next Shipped() starts from the file again.
engine::Settings Shipped() {
  return engine::LoadSettings(kShipped, "", nullptr).settings;
}

// The platform is a plain field, so a test can install one object and change what it reports from
// case to case. The other calls do nothing.
class FakePlatform : public engine::IPlatform {
 public:
  engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
  engine::RuntimePlatform Platform() const override { return platform; }
  void OpenURL(const std::string&) override {}
  void Quit() override {}
  void Vibrate() override {}
};

// Drives the ad objects frame by frame on a headless backend. A test first adjusts settings,
// platform or AdScreen mode, then calls Build, steps frames, and reads back the results through
// Shows, Banners and the log. Rewards arrive on a later frame, so a check right after a request
// sees the state before payment.
class AdRig : public ::testing::Test {
 protected:
  void SetUp() override {
    // Relaunch requires that whatever was installed in the old runtime is gone, so the backend
    // goes first. The new one, like the settings below, is set up after Relaunch because both
    // belong to the fresh runtime.
    backend.reset();
    velmora::test::Relaunch();  // tests call SetUp again for a fresh launch
    backend = std::make_unique<engine::HeadlessBackend>();
    engine::Debug::AddSink(&log);
    engine::Settings::Use(Shipped());
  }
  // The sink is a member of this fixture, so it must be unregistered before the fixture goes.
  // Tests that loop over SetUp also call this themselves; gtest then calls it once more at the
  // end, when the backend is already empty.
  void TearDown() override {
    backend.reset();
    engine::Debug::RemoveSink(&log);
  }

  // The ad objects alone; with online, the online data component that answers the provider key.
  void Build(bool online) {
    // The flag is captured by value because the scene manager runs this builder, which must not
    // depend on Build's own locals.
    engine::SceneManager::Register(9, "Ads", [online](engine::Scene& s) {
      if (online) s.CreateObject("Online")->AddComponent<OnlineDataCore>();
      AssembleAds(s, nullptr);
    });
    engine::SceneManager::LoadNow(9);
    Frames(1);
    // A failed ASSERT here returns from Build alone; the calling test carries on with its next
    // line.
    ASSERT_TRUE(AdsControl::Instance() && AdmodeCore::Instance() && AdsCore::Instance());
  }
  void Frames(int n) { backend->Step(n); }
  // Turns seconds into frames at 60 per second, rounding up: 1.9 s is 114 frames, and 0.01 s is 1.
  // The tiny subtraction keeps a product that lands a hair above a whole number from costing one
  // frame more.
  void Seconds(double s) { backend->Step(static_cast<int>(std::ceil(s * 60 - 1e-9))); }
  AdsControl& Ads() { return *AdsControl::Instance(); }

  // "network placement" of every full-screen show since the last call.
  std::vector<std::string> Shows() {
    // Taking the list empties it, so a call whose result is ignored serves to forget earlier
    // shows. Banner shows are left out of the answer but are taken off the list all the same.
    std::vector<std::string> out;
    for (const engine::AdShow& s : AdScreen::TakeShown()) {
      if (s.kind != engine::AdKind::Banner) out.push_back(s.network + " " + s.placement);
    }
    return out;
  }
  // The networks come in the order AdScreen holds them; tests compare that order too.
  std::vector<std::string> Banners() {
    std::vector<std::string> out;
    for (const engine::AdShow& s : AdScreen::Banners()) out.push_back(s.network);
    return out;
  }
  // The same flag picks the key in the loops below: true goes with "admod" and the first network,
  // false with "tellix" and the second.
  engine::TestAdControl& Control(bool first) {
    return first ? AdNetworks::FirstControl() : AdNetworks::SecondControl();
  }

  engine::MemoryLogSink log;
  std::unique_ptr<engine::HeadlessBackend> backend;
};

TEST_F(AdRig, TheKeyIsAdmodUntilTheOnlineAnswerAndWithoutOneStaysSo) {
  Build(true);
  EXPECT_EQ(Ads().adsType, "admod");  // the answer comes on a later frame
  // The answer may come on any frame, so the loop stops as soon as the key changes. The bound of
  // 60 frames turns an answer that never comes into a failed check instead of a hang.
  for (int frame = 0; frame < 60 && Ads().adsType == "admod"; ++frame) Frames(1);
  EXPECT_EQ(Ads().adsType, "tellix");  // no remote value

  // The scene goes first and the networks are reset after it, so that the second Build starts with
  // neither wrappers nor ads of the first one.
  engine::SceneManager::Clear();
  AdNetworks::ResetAll();
  Build(false);
  Frames(30);
  EXPECT_EQ(Ads().adsType, "admod");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no OnlineDataCore"));
  int paid = 0;
  // The rewarded ad and the interstitial are asked for in the same frame. Both must be recorded,
  // in this order, and the interstitial must not disturb the pending reward.
  Ads().ShowRewardedAds(RewardAction("Pay", [&] { ++paid; }));
  Ads().ShowAdsVideo();
  EXPECT_EQ(paid, 0);  // nothing is paid inside the call
  Frames(1);
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(Shows(), (std::vector<std::string>{"first rewarded", "first interstitial"}));
}

TEST_F(AdRig, OnlyTheExactKeyAdmodSelectsTheFirstNetwork) {
  Build(false);
  Frames(1);
  struct Case {
    const char* key;
    const char* network;
  };
  // Case and trailing space count: "Admod" and "admod " go to the second network just as an
  // unknown word does. The rows run on one scene, so the route must follow the latest key and not
  // the one the scene started with.
  const Case cases[] = {{"admod", "first"}, {"tellix", "second"}, {"Admod", "second"},
                        {"", "second"},     {"admod ", "second"}, {"42", "second"}};
  for (const Case& c : cases) {
    Ads().SetSettings(c.key);
    EXPECT_EQ(Ads().adsType, c.key);
    int paid = 0;
    Ads().ShowRewardedAds(RewardAction("Pay", [&] { ++paid; }));
    Frames(2);  // ends on the next frame; the first network's fresh rewarded ad loads on the one after
    Ads().ShowAdsVideo();
    Frames(2);
    EXPECT_EQ(paid, 1) << c.key;
    const std::string first =
        std::string(c.network) == "first" ? "first rewarded" : "second Rewarded_Android";
    const std::string second =
        std::string(c.network) == "first" ? "first interstitial" : "second Interstitial_Android";
    EXPECT_EQ(Shows(), (std::vector<std::string>{first, second})) << c.key;
  }
}

// Guards against a reward action that stays subscribed after a refused request: the next finished
// video would then run it as well, and early would become 1 when Later is paid.
TEST_F(AdRig, AnActionAskedForWhileNothingIsReadyNeverRunsNotEvenAfterALaterShow) {
  Build(false);
  for (bool first : {true, false}) {
    Ads().SetSettings(first ? "admod" : "tellix");
    Frames(2);
    Control(first).ready = false;
    const engine::IRewardedAd* before = AdmodeCore::Instance()->rewardedAd.get();
    int early = 0, later = 0;
    // Drops what was logged before, so the line looked for below must come from this request.
    log.Take();
    Ads().ShowRewardedAds(RewardAction("Early", [&] { ++early; }));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Ad is not ready")) << first;
    // The first network asks for a fresh rewarded ad at once; the second just says no.
    EXPECT_EQ(AdmodeCore::Instance()->rewardedAd.get() != before, first);
    Frames(5);
    // The network is ready again and gets two frames to offer an ad. The rewarded show and the
    // interstitial that follow are both chances for a leftover Early action to run.
    Control(first).ready = true;
    Frames(2);
    Ads().ShowRewardedAds(RewardAction("Later", [&] { ++later; }));
    Frames(1);
    Ads().ShowAdsVideo();
    Frames(3);
    EXPECT_EQ(early, 0) << first;
    EXPECT_EQ(later, 1) << first;
  }
  // The second network names the reward action in the log.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "ShowRewardedAds Later"));
}

// Runs four rounds, each network with a skipped and with a failed video. In each round a bad video
// is followed by a finished one, because an action left behind by the first would show up as a
// payment during the second.
TEST_F(AdRig, ASkippedOrFailedVideoPaysNothingAndTheNextFinishedOnePaysOnlyItsOwn) {
  Build(false);
  for (bool first : {true, false}) {
    for (ShowResult bad : {ShowResult::Skipped, ShowResult::Failed}) {
      Ads().SetSettings(first ? "admod" : "tellix");
      Frames(2);
      int lost = 0, kept = 0;
      log.Take();
      Control(first).result = bad;
      Ads().ShowRewardedAds(RewardAction("Lost", [&] { ++lost; }));
      Frames(2);
      EXPECT_EQ(lost, 0);
      if (!first) {
        EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "kek"));
        // The second wrapper pays through this event. It must be empty again after a bad result,
        // or the next video would pay the lost action together with its own.
        EXPECT_EQ(AdsCore::Instance()->onRewardedVieoFinished.Count(), 0u);
      }
      Control(first).result = ShowResult::Finished;
      Ads().ShowRewardedAds(RewardAction("Kept", [&] { ++kept; }));
      Frames(2);
      EXPECT_EQ(lost, 0) << first << engine::ShowResultName(bad);
      EXPECT_EQ(kept, 1) << first << engine::ShowResultName(bad);
      if (!first) {
        EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Finished"));
      }
      // Every close brings a fresh rewarded ad.
      EXPECT_TRUE(AdmodeCore::Instance()->rewardedAd->IsLoaded());
    }
  }
}

TEST_F(AdRig, AFinishedInterstitialOrBannerPlacementPaysNothing) {
  Build(false);
  Ads().SetSettings("tellix");
  Frames(2);
  int paid = 0;
  Ads().ShowRewardedAds(RewardAction("Pay", [&] { ++paid; }));
  // These calls imitate finish messages for other placements while a rewarded video is still
  // pending. None of them may pay the waiting action or use it up: paid stays 0 here and becomes 1
  // one frame later, when the pending video itself ends.
  AdsCore::Instance()->OnAdFinished("Interstitial_Android", ShowResult::Finished);
  AdsCore::Instance()->OnAdFinished("Banner_Android", ShowResult::Finished);
  AdsCore::Instance()->OnAdFinished("Rewarded_iOS", ShowResult::Finished);  // not this platform's
  EXPECT_EQ(paid, 0);
  Frames(1);
  EXPECT_EQ(paid, 1);
}

TEST_F(AdRig, ThePlatformAndTestModeChooseTheGameIdAndThePlacements) {
  struct Case {
    engine::RuntimePlatform platform;
    bool testMode;
    const char* gameId;  // what the network was initialised with ("" = refused)
    const char* rewarded;
    const char* currentGameID;
  };
  // The placement names follow the platform, while the id given to the network also depends on
  // test mode. In the third row an iPhone in test mode initialises with 0000001, the id Android
  // uses, yet CurrentGameID still reports 0000002. Linux is accepted in test mode and refused
  // without it.
  const Case cases[] = {
      {engine::RuntimePlatform::Android, false, "0000001", "Rewarded_Android", "0000001"},
      {engine::RuntimePlatform::IPhonePlayer, false, "0000002", "Rewarded_iOS", "0000002"},
      {engine::RuntimePlatform::IPhonePlayer, true, "0000001", "Rewarded_iOS", "0000002"},
      {engine::RuntimePlatform::LinuxPlayer, true, "0000001", "Rewarded_Android", "0000001"},
      {engine::RuntimePlatform::LinuxPlayer, false, "", "Rewarded_Android", "0000001"},
  };
  FakePlatform platform;
  for (const Case& c : cases) {
    // The previous row's scene and networks are removed, then settings and platform are put in
    // place, and only then does Build run. The objects it makes choose ids and placements at their
    // start, so a later change would come too late for them.
    engine::SceneManager::Clear();
    AdNetworks::ResetAll();
    engine::Settings settings = Shipped();
    settings.testMode = c.testMode;
    engine::Settings::Use(settings);
    platform.platform = c.platform;
    engine::Application::SetPlatform(&platform);
    Build(false);
    Frames(1);
    // The id can be read on the concrete test network, not through the general interface; the cast
    // also proves that this is the network in use.
    auto* network = dynamic_cast<engine::TestSecondAdNetwork*>(AdNetworks::Second());
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(network->gameId(), c.gameId);
    EXPECT_EQ(AdsCore::Instance()->_rewardedVideo, c.rewarded);
    EXPECT_EQ(AdsCore::Instance()->CurrentGameID(), c.currentGameID);
    EXPECT_EQ(AdsCore::Instance()->TestMode(), c.testMode);
    Ads().SetSettings("tellix");
    int paid = 0;
    log.Take();
    Ads().ShowRewardedAds(RewardAction("Pay", [&] { ++paid; }));
    Frames(1);
    // A refused network still leaves the wrapper with its placement names. The difference shows in
    // the request: it logs that the ad is not ready, pays nothing and shows nothing.
    const bool up = std::string(c.gameId) != "";
    EXPECT_EQ(paid, up ? 1 : 0);
    EXPECT_EQ(log.Contains(engine::LogLevel::Info, "Ad is not ready"), !up);
    if (up) {
      EXPECT_EQ(Shows(), std::vector<std::string>{std::string("second ") + c.rewarded});
    }
    // The fake is a local of this test, so the application gets the backend back as its platform
    // and is not left pointing at an object that is about to go.
    engine::Application::SetPlatform(backend.get());
  }
}

TEST_F(AdRig, AProviderChangeHidesBothBannersAtOnceAndActsTenRealSecondsLaterOnTheKeyThen) {
  Build(false);
  Frames(1);
  engine::Time::SetTimeScale(0.25f);  // the wait is real time, not game time
  Ads().SetSettings("tellix");
  Frames(2);
  EXPECT_EQ(Banners(),
            (std::vector<std::string>{"first", "second"}));  // the first's since its wrapper started

  Ads().UpdateSettings("admod");
  EXPECT_TRUE(Banners().empty());
  // 599 frames are one short of ten seconds, so the banners must still be hidden; the two frames
  // after that take the wait past its end. With the time scale at 0.25, a wait in game time would
  // need 40 seconds and fail the next check.
  Frames(10 * 60 - 1);
  EXPECT_TRUE(Banners().empty());
  Frames(2);  // the wait ends; the new banner view loads on the next frame
  EXPECT_EQ(Banners(), std::vector<std::string>{"first"});

  // Two changes five seconds apart: each wait acts on the key of its own end.
  Ads().UpdateSettings("tellix");
  // Counted from the first change: at 5 s the key becomes "other", at 10 s the first wait ends and
  // finds "other", which selects the second network. HideBanner then takes that banner down, and
  // at 15 s the second wait ends and shows it again.
  Frames(5 * 60);
  Ads().UpdateSettings("other");
  EXPECT_TRUE(Banners().empty());
  Frames(5 * 60 + 2);
  EXPECT_EQ(Banners(), std::vector<std::string>{"second"});
  EXPECT_EQ(Ads().adsType, "other");
  Ads().HideBanner();
  Frames(5 * 60 + 2);
  EXPECT_EQ(Banners(), std::vector<std::string>{"second"});  // the later wait shows it again
}

TEST_F(AdRig, TheSecondBannerWaitsForTheNetworkAndHidingStopsTheWait) {
  engine::Settings settings = Shipped();
  // A load time of 2 s makes the gap before initialisation long enough to look into.
  settings.adLoadSeconds = 2;
  engine::Settings::Use(settings);
  AdScreen::SetInteractive(true);  // initialising takes the load time
  Build(false);
  Ads().SetSettings("tellix");
  Seconds(1.9);
  // The first network's banner may or may not be up by now; what matters is that the second one's
  // is not.
  EXPECT_TRUE(AdScreen::Banners().empty() || Banners() == std::vector<std::string>{"first"});
  // That makes 2.6 s in all, more than the 2 s of loading plus one half-second interval, so at
  // least one look has fallen after the network came up.
  Seconds(0.7);  // initialised at 2 s; the routine looks every half second
  EXPECT_EQ(Banners().back(), "second");

  // A network that never comes up: the routine polls until the facade hides the banners.
  engine::SceneManager::Clear();
  AdNetworks::ResetAll();
  settings.invalid.insert("gameIdAndroid");
  settings.androidGameId.clear();
  engine::Settings::Use(settings);
  Build(false);
  // Counted before the key is set, so the one extra routine found after 3 s is the one that keeps
  // looking for the network. It must be gone a frame after the banners are hidden.
  const size_t before = engine::SceneManager::Current()->RunningRoutineCount();
  Ads().SetSettings("tellix");
  Seconds(3);
  EXPECT_EQ(engine::SceneManager::Current()->RunningRoutineCount(), before + 1);
  Ads().HideBanner();
  Frames(1);
  EXPECT_EQ(engine::SceneManager::Current()->RunningRoutineCount(), before);
}

TEST_F(AdRig, IdsOfTheWrongFormMeanThatNetworkIsNeverReady) {
  struct Case {
    const char* setting;
    const char* key;
  };
  // Each setting is paired with the key of the network that depends on it: the ad unit with the
  // first, the game id and the test-mode switch with the second. The two ids are also emptied
  // below; the switch has nothing to empty and is marked invalid alone.
  const Case cases[] = {{"adUnitRewarded", "admod"}, {"gameIdAndroid", "tellix"}, {"adTestMode", "tellix"}};
  for (const Case& c : cases) {
    engine::SceneManager::Clear();
    AdNetworks::ResetAll();
    engine::Settings settings = Shipped();
    settings.invalid.insert(c.setting);
    if (std::string(c.setting) == "adUnitRewarded") settings.rewardedAdUnit.clear();
    if (std::string(c.setting) == "gameIdAndroid") settings.androidGameId.clear();
    engine::Settings::Use(settings);
    Build(false);
    Ads().SetSettings(c.key);
    Frames(3);
    int paid = 0;
    log.Take();
    Ads().ShowRewardedAds(RewardAction("Pay", [&] { ++paid; }));
    Frames(3);
    EXPECT_EQ(paid, 0) << c.setting;
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Ad is not ready")) << c.setting;
    EXPECT_TRUE(Shows().empty()) << c.setting;
  }
}

// Covers the scene being destroyed between the request and the end of the video, when the network
// still has a show to report but its wrapper is gone.
TEST_F(AdRig, TheSceneGoingAwayInTheMiddleOfAShowPaysNothingAndBreaksNothing) {
  for (const char* key : {"admod", "tellix"}) {
    AdNetworks::ResetAll();
    Build(false);
    Ads().SetSettings(key);
    Frames(2);
    int paid = 0;
    Ads().ShowRewardedAds(RewardAction("Pay", [&] { ++paid; }));
    engine::SceneManager::Clear();
    // The networks are ticked by hand as well as through the frames, so the pending show gets
    // every chance to end without a scene. The end must reach nobody.
    AdNetworks::Tick();
    Frames(2);
    AdNetworks::Tick();
    EXPECT_EQ(paid, 0) << key;
  }
}

// A caller of a rewarded ad that can go away before the reward comes.
class Payee : public engine::Component {
 public:
  // Points to a counter in the test, so the count can still be read after this component has been
  // destroyed.
  int* paid = nullptr;
  void Pay() { ++*paid; }
};

TEST_F(AdRig, ARewardedAdForACallerPaysItOnceAndNothingWhenItIsGone) {
  for (const char* key : {"admod", "tellix"}) {
    SCOPED_TRACE(key);
    AdNetworks::ResetAll();
    Build(false);
    Ads().SetSettings(key);
    Frames(2);
    int paid = 0;
    auto* payee = engine::SceneManager::Current()->CreateObject("Payee")->AddComponent<Payee>();
    payee->paid = &paid;
    // The method to call is a template argument and the receiver an ordinary one, which lets the
    // helper check at payment time whether the receiver still exists.
    EXPECT_TRUE(ShowRewardedAdFor<&Payee::Pay>(payee, "Pay"));
    Frames(2);
    EXPECT_EQ(paid, 1);
    Frames(2);
    EXPECT_EQ(paid, 1);  // once

    EXPECT_TRUE(ShowRewardedAdFor<&Payee::Pay>(payee, "Pay"));
    // The caller is destroyed after the request was accepted and before the next frame can pay it.
    // The count stays at the 1 of the earlier video.
    engine::Component::Destroy(payee->gameObject());
    Frames(3);
    EXPECT_EQ(paid, 1);  // the caller left before the reward

    engine::SceneManager::Clear();
    EXPECT_FALSE(ShowRewardedAdFor<&Payee::Pay>(static_cast<Payee*>(nullptr), "Pay"));  // no ad service
  }
}

// ---- The networks on their own: the interactive schedule of the window

class Recorder : public engine::IAdsListener {
 public:
  // Each callback becomes one line of text in order of arrival, so a test can compare a whole
  // sequence, with its placements and results, in one check.
  std::vector<std::string> calls;
  void OnAdReady(const std::string& p) override { calls.push_back("ready " + p); }
  void OnAdError(const std::string&) override { calls.push_back("error"); }
  void OnAdStarted(const std::string& p) override { calls.push_back("start " + p); }
  void OnAdFinished(const std::string& p, ShowResult r) override {
    calls.push_back(std::string("finish ") + p + " " + engine::ShowResultName(r));
  }
};

TEST_F(AdRig, InTheWindowLoadsTakeTheLoadTimeFillByTheFillShareAndShowsWaitForThePlayer) {
  AdScreen::SetInteractive(true);
  // No overlay exists in this test. Attaching a presenter makes the networks believe that somebody
  // can close the ad, so a show stays up until AdScreen::End is called.
  AdScreen::AttachPresenter();
  engine::Settings settings = Shipped();
  settings.adLoadSeconds = 1;
  engine::Settings::Use(settings);
  // The networks below are locals that AdNetworks does not know, so they have to be ticked by hand
  // after each frame. The rounding is that of Seconds.
  auto step = [&](double seconds, auto& network) {
    for (int i = 0; i < static_cast<int>(std::ceil(seconds * 60 - 1e-9)); ++i) {
      Frames(1);
      network.Tick();
    }
  };

  engine::TestFirstAdNetwork first;
  auto ad = first.MakeRewarded("test-publisher/0000000003");
  std::vector<std::string> events;
  ad->OnUserEarnedReward.AddListener([&] { events.push_back("reward"); });
  ad->OnAdClosed.AddListener([&] { events.push_back("closed"); });
  ad->LoadAd({});
  // With a load time of 1 s, 0.95 s is 57 frames and too early; 0.1 s adds 6, which makes 63 and
  // is past the 60 needed.
  step(0.95, first);
  EXPECT_FALSE(ad->IsLoaded());
  step(0.1, first);
  ASSERT_TRUE(ad->IsLoaded());
  ad->Show();
  step(3, first);
  ASSERT_NE(AdScreen::Showing(), nullptr);  // waits for the player
  EXPECT_EQ(AdScreen::Showing()->placement, "rewarded");
  AdScreen::End(ShowResult::Skipped);
  EXPECT_TRUE(events.empty());  // told on the next frame
  step(1.0 / 60, first);
  EXPECT_EQ(events, std::vector<std::string>{"closed"});
  // An ad is used up by its show, so the same object is loaded again for the second round. There a
  // finished video reports the reward before the close, where the skipped one reported the close
  // alone.
  ad->LoadAd({});
  step(1.05, first);
  ad->Show();
  AdScreen::End(ShowResult::Finished);
  step(1.0 / 60, first);
  EXPECT_EQ(events, (std::vector<std::string>{"closed", "reward", "closed"}));
  ad->Destroy();

  // No fill, or a load setting of the wrong form: nothing ever loads.
  for (bool badSetting : {false, true}) {
    // The first round has a valid load time and no fill. The second has full fill and an invalid
    // load time, so each cause is tested without the other. Five seconds are five load times,
    // ample for an ad that was going to load.
    settings.adFill = 0;
    if (badSetting) {
      settings.adFill = 1;
      settings.invalid.insert("adLoadSeconds");
    }
    engine::Settings::Use(settings);
    auto empty = first.MakeInterstitial("test-publisher/0000000002");
    empty->LoadAd({});
    step(5, first);
    EXPECT_FALSE(empty->IsLoaded()) << badSetting;
  }
  settings = Shipped();
  settings.adLoadSeconds = 1;
  engine::Settings::Use(settings);

  engine::TestSecondAdNetwork second;
  Recorder recorder;
  second.AddListener(&recorder);
  second.Initialize("1234567", true);
  // Two load times follow one another: the network is up after 1 s and its ads are filled about 1
  // s after that. At 1.05 s it is therefore initialised but not ready, and at 2.05 s it is both.
  step(0.95, second);
  EXPECT_FALSE(second.IsInitialized());
  step(0.1, second);
  EXPECT_TRUE(second.IsInitialized());
  EXPECT_FALSE(second.IsReady());  // its first ad fills a load time later
  step(1.0, second);
  EXPECT_TRUE(second.IsReady());
  second.Show("Rewarded_Android");
  // A show uses up the filled ad at once, so the network is not ready while it runs.
  EXPECT_FALSE(second.IsReady());
  step(2, second);
  AdScreen::End(ShowResult::Finished);
  step(1.0 / 60, second);
  EXPECT_EQ(recorder.calls,
            (std::vector<std::string>{"ready Interstitial_Android", "ready Rewarded_Android",
                                      "ready Interstitial_iOS", "ready Rewarded_iOS",
                                      "start Rewarded_Android", "finish Rewarded_Android finished"}));

  // Without an overlay to show it on, a show fails rather than waiting for nobody.
  AdScreen::DetachPresenter();
  // Lets the next ad fill after the last show, then drops the "ready" lines this brings, so that
  // the list below holds the failed show alone.
  step(1.1, second);
  recorder.calls.clear();
  second.Show("Interstitial_Android");
  step(1.0 / 60, second);
  EXPECT_EQ(recorder.calls,
            (std::vector<std::string>{"start Interstitial_Android", "finish Interstitial_Android failed"}));
  // The recorder is declared after the network and so destroyed before it; it must be unregistered
  // while both still exist.
  second.RemoveListener(&recorder);
}

// ---- The overlay in the game scene

TEST_F(AdRig, TheOverlayCoversTheBoardPaysAfterTheCountdownAndLetsAnInterstitialGoAfterTwoSeconds) {
  AdScreen::SetInteractive(true);
  std::string error;
  // SimStart is given the function that steps a frame, so it can run the game until play begins
  // while this test keeps control of the backend.
  ASSERT_TRUE(SimStart([this] { Frames(1); }, error)) << error;
  Seconds(1.5);  // the networks come up and fill on the window's schedule
  engine::Scene* scene = engine::SceneManager::Current();
  GameDataManager* wallet = GameDataManager::Instance();
  auto press = [&](const char* name) {
    scene->FindIncludingInactive(name)->GetComponent<engine::Button>()->Press();
    Frames(1);
  };
  engine::GameObject* overlay = scene->FindIncludingInactive("AdOverlay");
  engine::Button* close = scene->FindIncludingInactive("AdOverlay.Close")->GetComponent<engine::Button>();
  auto text = [&](const char* name) {
    return scene->FindIncludingInactive(name)->GetComponent<engine::Text>()->text.str();
  };
  engine::Vector2 bottle;
  // A point on the first bottle. The overlay must catch a raycast there, or a tap during the ad
  // would reach the board.
  ASSERT_TRUE(SimBottleScreenPoint(0, bottle, error)) << error;

  // The reward countdown is 5 s. Closing after 4.5 s must leave the coins as they were; closing
  // after the full 5 s must add 100.
  for (bool watchToTheEnd : {false, true}) {
    const int coins = wallet->GetCoins();
    press("MenuOpenButton");
    press("AdsCoinsButton");
    Frames(1);
    ASSERT_TRUE(overlay->activeInHierarchy());
    EXPECT_EQ(text("AdOverlay.Title"), "Test advertisement \xE2\x80\x94 second, Rewarded_Android");
    EXPECT_EQ(text("AdOverlay.Countdown"), "Reward in 5 s");
    EXPECT_TRUE(engine::EventSystem::RaycastUI(*scene, engine::EventSystem::ScreenToCanvas(bottle)) !=
                nullptr);
    Seconds(watchToTheEnd ? 5.0 : 4.5);
    close->Press();
    Frames(2);
    EXPECT_FALSE(overlay->activeInHierarchy());
    EXPECT_EQ(wallet->GetCoins(), coins + (watchToTheEnd ? 100 : 0)) << watchToTheEnd;
    press("MenuCloseButton");
    Seconds(1);  // the next video fills a load time after the last one ended
  }

  AdsControl::Instance()->ShowAdsVideo();
  Frames(2);
  ASSERT_TRUE(overlay->activeInHierarchy());
  EXPECT_FALSE(close->interactable);
  // Pressing a button that is not interactable must do nothing, so the overlay is still up a frame
  // later. Two seconds on, the same press closes it.
  close->Press();
  Frames(1);
  EXPECT_TRUE(overlay->activeInHierarchy());
  Seconds(2);
  EXPECT_TRUE(close->interactable);
  close->Press();
  Frames(2);
  EXPECT_FALSE(overlay->activeInHierarchy());
  // The banner strip shows under the bottom bar.
  EXPECT_TRUE(scene->FindIncludingInactive("AdBanner")->activeInHierarchy());
  // A search backwards from position 0 can match only at the start, so this checks the beginning
  // of the text whatever network name follows.
  EXPECT_EQ(text("AdBanner.Text").rfind("Test banner", 0), 0u);
}

// ---- With the whole game scene

class GameRig : public AdRig {
 protected:
  // The level is written to the preferences before the game starts, because the start reads it
  // from there. The pointers taken below belong to this launch, so a test that calls SetUp again
  // must call StartAt again before using them.
  void StartAt(int level) {
    engine::PlayerPrefs::SetInt("currentLVL", level);
    std::string error;
    ASSERT_TRUE(SimStart([this] { Frames(1); }, error)) << error;
    Frames(2);
    scene = engine::SceneManager::Current();
    player = PlayerStat::Player();
    wallet = GameDataManager::Instance();
    ASSERT_TRUE(player && wallet && AdsControl::Instance());
    // Forgets shows recorded during the start, so a test compares just what its own presses cause.
    Shows();
  }
  // Finds inactive objects too, so a hidden button can be told from a missing one; a missing one
  // fails the test by name.
  engine::GameObject* Obj(const std::string& name) {
    engine::GameObject* o = scene->FindIncludingInactive(name);
    EXPECT_NE(o, nullptr) << name;
    return o;
  }
  bool Shown(const std::string& name) { return Obj(name) && Obj(name)->activeInHierarchy(); }
  std::string TextOf(const std::string& name) {
    auto* t = Obj(name)->GetComponentInChildren<engine::Text>(true);
    return t ? t->text : "<no text>";
  }
  void Press(const std::string& name) {
    Obj(name)->GetComponent<engine::Button>()->Press();
    Frames(1);
  }
  // Fires the controller's event for a solved board directly, without pouring, so a test reaches
  // the win panels on any level.
  void Solve() {
    scene->FindObjectOfType<BottleController>()->_onAllFilled.Invoke();
    Frames(1);
  }
  int Bottles() { return static_cast<int>(scene->FindObjectOfType<BottleFactory>()->Bottles().size()); }

  engine::Scene* scene = nullptr;
  PlayerStat* player = nullptr;
  GameDataManager* wallet = nullptr;
};

TEST_F(GameRig, TheGiftAndTheDoubleRewardArePaidWhenTheirVideosAreWatched) {
  for (const char* key : {"admod", "tellix"}) {
    // gtest has already called SetUp once; calling it here gives each key a launch of its own,
    // with the matching TearDown at the end of the round.
    SetUp();
    StartAt(5);
    AdsControl::Instance()->SetSettings(key);
    Frames(2);
    Solve();
    Press("PrizeAdsButton");  // the gift
    Frames(1);
    EXPECT_TRUE(Shown("CurrentPrizePanel")) << key;
    EXPECT_EQ(PlayerStat::GetLastPrizeLvl(), 5);
    Press("PrizeNextButton");
    ASSERT_TRUE(Shown("WellDonePanel"));
    EXPECT_EQ(TextOf("RewardText"), "50");
    // Read before the doubling: the video only raises the shown reward from 50 to 100, and the
    // next-level button then pays the whole 100 in one go.
    const int coins = wallet->GetCoins();
    Press("X2Button");
    Frames(1);
    EXPECT_EQ(TextOf("RewardText"), "100") << key;
    EXPECT_FALSE(Shown("X2Button"));
    Press("NextLevelButton");
    EXPECT_EQ(wallet->GetCoins(), coins + 100);
    const std::string network = std::string(key) == "admod" ? "first" : "second";
    EXPECT_EQ(Shows(),
              (std::vector<std::string>{network + (network == "first" ? " rewarded" : " Rewarded_Android"),
                                        network + (network == "first" ? " rewarded" : " Rewarded_Android")}))
        << "a prize level asks for no interstitial";
    TearDown();
  }
}

TEST_F(GameRig, TheNextLevelButtonAsksForAnInterstitialAboveLevelTwoOffThePrizeLevels) {
  struct Case {
    int level;
    const char* key;
    const char* shown;  // "" = none
  };
  // Levels 1 and 2 are below the threshold and 10 is a prize level, so these ask for nothing.
  // Levels 3, 4 and 11 do, on the network the key selects.
  const Case cases[] = {{1, "tellix", ""},
                        {2, "admod", ""},
                        {3, "tellix", "second Interstitial_Android"},
                        {3, "admod", "first interstitial"},
                        {4, "admod", "first interstitial"},
                        {10, "admod", ""},
                        {11, "tellix", "second Interstitial_Android"}};
  for (const Case& c : cases) {
    SetUp();
    StartAt(c.level);
    AdsControl::Instance()->SetSettings(c.key);
    Frames(2);
    Solve();
    // A prize level puts its own panel before the win panel, and it has to be left first. Which of
    // the two it is depends on the level, so the test looks at what is showing.
    if (Shown("PrizeFull")) {
      Seconds(3.1);
      Press("PrizeNextSmallButton");
    } else if (Shown("PrizeNextButton")) {
      Press("PrizeNextButton");
    }
    // Forgets anything shown so far, so the comparison covers the next-level button alone.
    Shows();
    Press("NextLevelButton");
    Frames(1);
    const std::vector<std::string> expected =
        std::string(c.shown).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.shown};
    EXPECT_EQ(Shows(), expected) << c.level << " " << c.key;
    EXPECT_EQ(player->CurrentLVL(), c.level + 1);
    TearDown();
  }
}

TEST_F(GameRig, TheExtraCellVideoPlacesTheCellAndHidesTheButtonUntilTheNextLevel) {
  // With no extra cells in stock, the button has to go through the video.
  engine::PlayerPrefs::SetInt("BottleAmount", 0);
  StartAt(2);
  const int before = Bottles();
  const int steps = player->StepsOnCurrentLVL();
  Press("ExtraBottleButton");
  // Press already runs one frame, in which the video ends and pays. The cell goes straight to the
  // board, so the stock stays at 0, and the steps rise by 10 as the price of the extra cell.
  EXPECT_EQ(Bottles(), before + 1);
  EXPECT_EQ(wallet->GetPrison(), 0);
  EXPECT_EQ(player->StepsOnCurrentLVL(), steps + 10);
  EXPECT_FALSE(Shown("ExtraBottleButton"));
  player->setCurrentLVL(3);
  Frames(2);
  EXPECT_TRUE(Shown("ExtraBottleButton"));
  EXPECT_TRUE(Shown("ExtraBottleButton.AdIcon"));
}

TEST_F(GameRig, ANewLevelInAnyFrameOfTheExtraCellVideoKeepsOneBoardWithAtMostItsOneExtraCell) {
  // Counts the bottles of an untouched level 3 in a launch of its own, as the measure for the
  // rounds below.
  StartAt(3);
  const int base = Bottles();
  TearDown();
  // The new level starts k frames after the press. With k = 0 the video has not ended yet, so the
  // payment falls on level 3: one bottle more than base and the button hidden. From k = 1 on,
  // level 2 was paid, and level 3 must have exactly base bottles and its button back.
  for (int k = 0; k <= 3; ++k) {
    SetUp();
    engine::PlayerPrefs::SetInt("BottleAmount", 0);
    StartAt(2);
    Obj("ExtraBottleButton")->GetComponent<engine::Button>()->Press();  // the video ends on the next frame
    Frames(k);
    player->setCurrentLVL(3);
    Frames(2);
    // Paid before the new level: the new board is clean. Paid after it: the cell is the new level's.
    EXPECT_EQ(Bottles(), base + (player->IsAllBottleAdded() ? 1 : 0)) << k;
    EXPECT_EQ(player->IsAllBottleAdded(), k == 0) << k;
    EXPECT_EQ(Shown("ExtraBottleButton"), k != 0) << k;
    EXPECT_EQ(wallet->GetPrison(), 0) << k;
    TearDown();
  }
}

TEST_F(GameRig, TheOlderExtraCellButtonPlacesTheCellForAFinishedVideoOnly) {
  StartAt(2);
  engine::GameObject* old = scene->CreateObject("OldExtraButton");
  // The button comes before BottleAddAds on the same object, so the component finds it there when
  // it starts.
  auto* button = old->AddComponent<engine::Button>();
  old->AddComponent<BottleAddAds>();
  log.Take();
  Frames(1);  // starts; the network tells it the video is ready on a later frame
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "check True"));
  Frames(2);
  EXPECT_TRUE(button->interactable);
  const int before = Bottles();
  const int prisons = wallet->GetPrison();
  const int steps = player->StepsOnCurrentLVL();

  // The result applies to the shows that follow. A skipped video must leave both the board and the
  // button as they were, since the same button is pressed again below.
  AdNetworks::SecondControl().result = ShowResult::Skipped;
  button->Press();
  Frames(1);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Skipped"));
  EXPECT_EQ(Bottles(), before);

  AdNetworks::SecondControl().result = ShowResult::Finished;
  button->Press();
  Frames(1);
  EXPECT_EQ(Bottles(), before + 1);
  EXPECT_EQ(wallet->GetPrison(), prisons);        // no prison spent
  EXPECT_EQ(player->StepsOnCurrentLVL(), steps);  // no penalty
  EXPECT_FALSE(button->interactable);             // this attempt has its extra cell
}

TEST_F(GameRig, TheOpenMenuShowsTheTotalsOfTheMomentAndPutsTheBoosterNumbersBehindIt) {
  StartAt(1);
  auto order = [&](const char* name) { return Obj(name)->GetComponent<engine::Canvas>()->sortingOrder; };
  EXPECT_EQ(order("BackButton.Amount"), MenuEnable::CLOSED_ORDER);
  player->setCurrentLVL(1);
  // Seven steps on level 1 and five on level 2 later on: the menu must show 1 level and 7 steps
  // the first time, and 2 levels and 12 steps when it is opened again.
  player->AddStep(7);
  player->NextLVL();
  Frames(1);
  Press("MenuOpenButton");
  EXPECT_EQ(order("BackButton.Amount"), MenuEnable::OPEN_ORDER);
  EXPECT_EQ(order("ExtraBottleButton.Amount"), MenuEnable::OPEN_ORDER);
  EXPECT_EQ(TextOf("TotalStat.Levels"), "1");
  EXPECT_EQ(TextOf("TotalStat.Steps"), "7");
  EXPECT_EQ(TextOf("BottleCounter"), std::to_string(player->BottleAmount()));
  player->AddAvalibleBottle(1);  // the counter follows while it shows
  EXPECT_EQ(TextOf("BottleCounter"), std::to_string(player->BottleAmount()));
  Press("MenuCloseButton");
  EXPECT_EQ(order("BackButton.Amount"), MenuEnable::CLOSED_ORDER);
  player->setCurrentLVL(2);
  player->AddStep(5);
  player->NextLVL();
  Frames(1);
  Press("MenuOpenButton");
  EXPECT_EQ(TextOf("TotalStat.Levels"), "2");
  EXPECT_EQ(TextOf("TotalStat.Steps"), "12");
  // The coins button pays its 100 for a watched video.
  const int coins = wallet->GetCoins();
  Press("AdsCoinsButton");
  EXPECT_EQ(wallet->GetCoins(), coins + 100);
}

TEST_F(GameRig, DemoPlayWatchesTheInterstitialBetweenLevelsToItsEndAndPlaysOn) {
  AdScreen::SetInteractive(true);
  engine::PlayerPrefs::SetString("login", "demo");
  StartAt(3);
  Seconds(1.5);  // the networks come up on the window's schedule
  AutoPlay::Options pace;
  pace.nextLevels = true;
  AutoPlay play(pace);
  bool covered = false;
  // Stops at level 5, when the player gives up, or after 7200 frames, two minutes of play, so that
  // a stuck game fails instead of running on.
  for (int frame = 0; frame < 60 * 120 && player->CurrentLVL() < 5 && !play.Finished(); ++frame) {
    engine::Vector2 tap;
    // The player decides before the frame, so its tap is handled by the very frame that follows.
    if (play.BeforeFrame(tap)) backend->TapScreen(tap);
    Frames(1);
    // An ad is up for only part of the run, so the flag keeps the fact that one was seen on some
    // frame.
    covered = covered || AdScreen::Showing();
  }
  EXPECT_TRUE(covered);
  EXPECT_EQ(player->CurrentLVL(), 5) << play.Problem();
  const std::vector<std::string> shows = Shows();
  // Looks for one interstitial and does not compare the whole list, because more than one level
  // change lies on the way from 3 to 5.
  EXPECT_NE(std::find(shows.begin(), shows.end(), "second Interstitial_Android"), shows.end());
}

TEST(AdsSim, TheAdsCommandSteersEachNetworkAndTheDumpShowsTheKeyAndTheShows) {
  std::ostringstream out, err;
  int status = 0;
  {
    velmora::sim::SimDriver driver(out, err);
    // Three presses of the same button with a dump after each: network not ready, video skipped,
    // video finished. The first two must leave the board alone, so the third dump has exactly one
    // bottle more than the first.
    std::istringstream script(
        "prefs-set BottleAmount int 0\nstart\nframes 2\n"
        "ads second not-ready\npress ExtraBottleButton\ndump\n"
        "ads second ready\nads second result skipped\npress ExtraBottleButton\ndump\n"
        "ads second result finished\npress ExtraBottleButton\ndump\n");
    status = driver.Run(script);
  }
  ASSERT_EQ(status, 0) << err.str();
  std::vector<engine::Json> dumps;
  std::istringstream lines(out.str());
  // The driver writes each dump as one line, so the output is parsed line by line.
  for (std::string line; std::getline(lines, line);) dumps.push_back(engine::Json::parse(line));
  ASSERT_EQ(dumps.size(), 3u);
  EXPECT_EQ(dumps[0]["adsType"], "tellix");
  EXPECT_EQ(dumps[0]["alerts"], engine::Json::parse(R"(["Ad is not ready"])"));
  EXPECT_EQ(dumps[0]["adsShown"], engine::Json::array());
  EXPECT_EQ(
      dumps[0]["banners"],
      engine::Json::parse(R"([["first","banner test-publisher/0000000001"],["second","Banner_Android"]])"));
  EXPECT_EQ(dumps[1]["adsShown"], engine::Json::parse(R"([["second","Rewarded_Android"]])"));
  EXPECT_EQ(dumps[1]["bottles"].size(), dumps[0]["bottles"].size());
  EXPECT_EQ(dumps[2]["bottles"].size(), dumps[0]["bottles"].size() + 1);
  EXPECT_EQ(dumps[2]["ui"]["ExtraBottleButton"]["active"], false);

  for (const char* bad : {"ads third ready", "ads first maybe", "ads second result won", "ads first result",
                          "ads first ready now"}) {
    std::ostringstream o, e;
    velmora::sim::SimDriver driver(o, e);
    std::istringstream script(bad);
    EXPECT_EQ(driver.Run(script), 2) << bad;
    EXPECT_NE(e.str().find("error: line 1: ads"), std::string::npos) << e.str();
  }
}

}  // namespace
}  // namespace velmora
