#pragma once
// The two advertising networks the game talks to, and what both share: how a show ends, the screen
// that shows it (engine/services/AdScreen.h), and the installed instances (test-mode networks unless
// another was set).
//
// The first network works with ad objects requested ahead of use; the second is initialised once with
// a game id and shows named placements. Their notifications are delivered by Tick(), once a frame on the
// main thread (AdNetworkUpdater does it in a scene); nothing is delivered inside the call that asks.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Function.h"
#include "engine/Shared.h"
#include "engine/StringFwd.h"

namespace engine {

enum class ShowResult { Failed, Skipped, Finished };
const char* ShowResultName(ShowResult result);  // "failed", "skipped", "finished"

enum class AdKind { Banner, Interstitial, Rewarded };

// --- The first network --------------------------------------------------------------------------

enum class AdSize { Banner };  // the network's standard banner
enum class AdPosition { Bottom };
struct AdRequest {};  // the game always loads with an empty request

class IBannerView {
 public:
  virtual ~IBannerView() = default;
  virtual void LoadAd(const AdRequest& request) = 0;  // shown by the network as soon as it has loaded
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
};

class IFullScreenAd {
 public:
  virtual ~IFullScreenAd() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
  virtual void Destroy() = 0;
  Event<> OnAdClosed;
};

using IInterstitialAd = IFullScreenAd;

class IRewardedAd : public IFullScreenAd {
 public:
  Event<> OnUserEarnedReward;  // at most once per show, before OnAdClosed
};

class IFirstAdNetwork {
 public:
  virtual ~IFirstAdNetwork() = default;
  virtual void Initialize(Function<void()> onComplete) = 0;
  virtual Shared<IBannerView> MakeBannerView(const std::string& adUnitId, AdSize size,
                                             AdPosition position) = 0;
  virtual Shared<IInterstitialAd> MakeInterstitial(const std::string& adUnitId) = 0;
  virtual Shared<IRewardedAd> MakeRewarded(const std::string& adUnitId) = 0;
};

// --- The second network -------------------------------------------------------------------------

enum class BannerPosition { BottomCenter };

class IAdsListener {
 public:
  virtual ~IAdsListener() = default;
  virtual void OnAdReady(const std::string& placementId) = 0;
  virtual void OnAdError(const std::string& message) = 0;
  virtual void OnAdStarted(const std::string& placementId) = 0;
  virtual void OnAdFinished(const std::string& placementId, ShowResult result) = 0;
};

class ISecondAdNetwork {
 public:
  virtual ~ISecondAdNetwork() = default;
  virtual void AddListener(IAdsListener* listener) = 0;  // not owned
  virtual void RemoveListener(IAdsListener* listener) = 0;
  virtual void Initialize(const std::string& gameId, bool testMode) = 0;
  virtual bool IsInitialized() const = 0;
  virtual bool IsReady() const = 0;
  virtual void Show(const std::string& placementId) = 0;
  virtual void SetBannerPosition(BannerPosition position) = 0;
  virtual void ShowBanner(const std::string& placementId) = 0;
  virtual void HideBanner() = 0;  // hidden, not destroyed
};

// What a script or a test sets per network.
struct TestAdControl {
  bool ready = true;
  ShowResult result = ShowResult::Finished;
};

class AdNetworks {
 public:
  // Never null: the test-mode networks unless others were set.
  static IFirstAdNetwork* First();
  static ISecondAdNetwork* Second();
  static void SetFirst(IFirstAdNetwork* network);  // not owned; null goes back to the test network
  static void SetSecond(ISecondAdNetwork* network);

  static TestAdControl& FirstControl();
  static TestAdControl& SecondControl();

  // Delivers what is due on both test networks.
  static void Tick();
  // A fresh launch: new test networks, controls back to ready/finished, the screen cleared.
  static void ResetAll();
};

// Ticks the networks once a frame; the scene assembly puts one in the game scene.
class AdNetworkUpdater : public Component {
 protected:
  void Update() override { AdNetworks::Tick(); }
};

}  // namespace engine
