#pragma once
// The test-mode networks: no outside service, ads "load" on the test schedule (see AdScreen) and are
// shown on the AdScreen. A malformed ad unit id or game id never loads, so the game says "Ad is not
// ready" as it would with a real network that refuses the id.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "engine/services/AdNetworks.h"

namespace engine {

namespace detail {
class TestAdObject;
}

class TestFirstAdNetwork : public IFirstAdNetwork {
 public:
  TestFirstAdNetwork();
  ~TestFirstAdNetwork() override;

  void Initialize(Function<void()> onComplete) override;
  Shared<IBannerView> MakeBannerView(const std::string& adUnitId, AdSize size, AdPosition position) override;
  Shared<IInterstitialAd> MakeInterstitial(const std::string& adUnitId) override;
  Shared<IRewardedAd> MakeRewarded(const std::string& adUnitId) override;

  void Tick();
  bool initialized() const { return initialized_; }
  // Live (not destroyed) ad objects, for tests.
  int LiveObjects() const;

 private:
  friend class detail::TestAdObject;
  std::vector<std::weak_ptr<detail::TestAdObject>> objects_;
  std::vector<Function<void()>> initCallbacks_;
  int initFrame_ = -1;
  bool initialized_ = false;
  RandomGenerator fill_{1};
};

class TestSecondAdNetwork : public ISecondAdNetwork {
 public:
  // The placements this test project serves.
  static const std::vector<std::string>& Placements();

  TestSecondAdNetwork();

  void AddListener(IAdsListener* listener) override;
  void RemoveListener(IAdsListener* listener) override;
  void Initialize(const std::string& gameId, bool testMode) override;
  bool IsInitialized() const override { return initialized_; }
  bool IsReady() const override;
  void Show(const std::string& placementId) override;
  void SetBannerPosition(BannerPosition position) override {
    bannerPosition_ = position;
    bannerPositioned_ = true;
  }
  void ShowBanner(const std::string& placementId) override;
  void HideBanner() override;

  void Tick();
  const std::string& gameId() const { return gameId_; }
  bool testMode() const { return testMode_; }
  bool bannerPositioned() const { return bannerPositioned_; }

 private:
  struct Due {
    int afterFrame;
    std::function<void()> run;
  };
  void Later(std::function<void()> run);
  void Notify(const std::function<void(IAdsListener&)>& call);
  void Fail(const std::string& placementId, const std::string& message);
  void EndShow(const std::string& placementId, ShowResult result);

  std::vector<IAdsListener*> listeners_;
  std::vector<Due> due_;
  std::string gameId_;
  bool testMode_ = false;
  bool initializing_ = false;
  bool initialized_ = false;
  int initFrame_ = 0;
  double initDueAt_ = 0;
  // Interactive: whether an ad has filled, and when the next try is.
  bool filled_ = false;
  double nextFillAt_ = 0;
  bool wasReady_ = false;
  // The show in progress.
  bool showing_ = false;
  std::string showingPlacement_;
  int showFrame_ = 0;
  uint64_t screenShow_ = 0;
  bool hasEnd_ = false;
  ShowResult end_ = ShowResult::Finished;
  // The banner.
  BannerPosition bannerPosition_ = BannerPosition::BottomCenter;
  bool bannerPositioned_ = false;
  bool bannerWanted_ = false;
  std::string bannerPlacement_;
  RandomGenerator fill_{2};
};

}  // namespace engine
