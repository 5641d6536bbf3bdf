#pragma once
// The simulator's ad networks: the test-mode networks in their scripted form (a show ends on the frame
// after it starts), steered by the `ads` command, with the provider key and what was shown in the dump.
#include <string>
#include <vector>

#include "app/SimDriver.h"
#include "engine/services/AdNetworks.h"
#include "engine/services/AdScreen.h"
#include "services/AdsControl.h"

namespace velmora::sim {

inline engine::Json AdShowJson(const engine::AdShow& show) {
  return engine::Json::array(
      {show.network, show.adUnit.empty() ? show.placement : show.placement + " " + show.adUnit});
}

inline void AddAdsToSim(SimDriver& driver) {
  // Every run is a fresh launch in a runtime of its own: new networks, ready, every show finished.
  driver.AddCommand("ads", [](const std::vector<std::string>& args, const std::string&, std::string& error) {
    const std::string usage =
        "ads first|second ready|not-ready, or ads first|second result finished|skipped|failed";
    if (!SimDriver::CheckArgCount(args, 2, 3, usage, error)) return false;
    if (args[0] != "first" && args[0] != "second") {
      error = "ads: expected first or second, got '" + args[0] + "'";
      return false;
    }
    engine::TestAdControl& control =
        args[0] == "first" ? engine::AdNetworks::FirstControl() : engine::AdNetworks::SecondControl();
    if (args.size() == 2) {
      if (args[1] != "ready" && args[1] != "not-ready") {
        error = "ads: expected ready, not-ready or result, got '" + args[1] + "'";
        return false;
      }
      control.ready = args[1] == "ready";
      return true;
    }
    if (args[1] != "result") {
      error = "ads: expected result before '" + args[2] + "'";
      return false;
    }
    const std::string& result = args[2];
    if (result == "finished") {
      control.result = engine::ShowResult::Finished;
    } else if (result == "skipped") {
      control.result = engine::ShowResult::Skipped;
    } else if (result == "failed") {
      control.result = engine::ShowResult::Failed;
    } else {
      error = "ads: expected finished, skipped or failed, got '" + result + "'";
      return false;
    }
    return true;
  });

  driver.AddDumpMember(
      "adsType",
      [] {
        AdsControl* ads = AdsControl::Instance();
        return ads ? engine::Json(ads->adsType) : engine::Json(engine::Json::value_t::discarded);
      },
      "locked");
  driver.AddDumpMember("adsShown", [] {
    if (!AdsControl::Instance()) return engine::Json(engine::Json::value_t::discarded);
    engine::Json out = engine::Json::array();
    for (const engine::AdShow& show : engine::AdScreen::TakeShown()) {
      if (show.kind != engine::AdKind::Banner) out.push_back(AdShowJson(show));
    }
    return out;
  });
  driver.AddDumpMember("banners", [] {
    if (!AdsControl::Instance()) return engine::Json(engine::Json::value_t::discarded);
    engine::Json out = engine::Json::array();
    for (const engine::AdShow& show : engine::AdScreen::Banners()) out.push_back(AdShowJson(show));
    return out;
  });
}

}  // namespace velmora::sim
