#pragma once
// The game's commands and dump members for the headless driver. Header-only so it builds inside the
// driver, which links the game.
#include "app/SimDriver.h"
#include "engine/headless/HeadlessBackend.h"
#include "scene/SimGame.h"

namespace velmora::sim {

inline void AddGameToSim(SimDriver& driver) {
  SimResetAnalytics();
  driver.AddCommand("start", [&driver](const std::vector<std::string>& args, const std::string&, std::string& error) {
    if (!SimDriver::CheckArgCount(args, 0, 0, "start", error)) return false;
    return SimStart([&driver] { driver.Backend().Step(1); }, error);
  });
  for (auto& [name, value] : SimGameMembers()) {
    driver.AddDumpMember(name, value, name == "analytics" ? "sounds" : "ui");
  }
}

}  // namespace velmora::sim
