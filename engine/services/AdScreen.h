#pragma once
// The screen a test-mode show appears on: what is showing, the banners up, and what has been shown.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/services/AdNetworks.h"

namespace engine {

// One show or banner as the player sees it.
struct AdShow {
  uint64_t id = 0;
  std::string network;    // "first" or "second"
  std::string placement;  // first: "banner", "interstitial", "rewarded"; second: the placement name
  std::string adUnit;     // first network: the ad unit id
  AdKind kind = AdKind::Interstitial;
};

// Scripted (the default, headless): a show ends on the frame after it starts, with the result the
// script set for its network, and a load fills on the next frame while the network is set ready.
// Interactive (the window): a show waits on the screen until the player ends it through the presenter
// (the overlay), loads take the adLoadSeconds setting and fill with the adFill share.
class AdScreen {
 public:
  static bool Interactive();
  static void SetInteractive(bool interactive);

  // The show waiting for the player (interactive only), or null.
  static const AdShow* Showing();
  // The player ends the show on screen; nothing happens when none is showing.
  static void End(ShowResult result);
  // Banners on screen now, in the order they appeared.
  static const std::vector<AdShow>& Banners();
  // Everything shown since the last take (full-screen shows and banners as they appear).
  static std::vector<AdShow> TakeShown();

  // The overlay says it is there; without one an interactive show fails at once, so nothing waits for
  // a player who cannot see it.
  static void AttachPresenter();
  static void DetachPresenter();

  // Used by the networks.
  static uint64_t Begin(AdShow show, std::function<void(ShowResult)> onEnd);
  static void SetBanner(const std::string& network,
                        const AdShow* banner);  // null: that network's banner gone
  static void Reset();
};

}  // namespace engine
