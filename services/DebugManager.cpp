/*
 * Prepares the developer console: Awake shows or hides its object by build type, then Start
 * registers the commands and may grant coins. The commands are static and look up their targets
 * when run, so the console holds no pointer to a component that may be gone. Feedback is
 * independent of this and opens a mail link built from the settings.
 */
#include "services/DebugManager.h"

#include "core/PrefKeys.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "engine/services/DevConsole.h"
#include "progression/GameDataManager.h"
#include "progression/PlayerStat.h"
#include "ui/Constants.h"

namespace velmora {

void DebugManager::Awake() {
  instance_ = this;
  if (engine::GameObject* console = _debugLogManager.Get()) {
    console->SetActive(engine::Application::isDevelopmentBuild());
  } else {
    engine::Debug::LogError("DebugManager: _debugLogManager is not set");
  }
}

void DebugManager::OnDestroy() {
  if (instance_ == this) instance_ = nullptr;
}

void DebugManager::Start() {
  engine::DevConsole& console = engine::DevConsole::Main();
  console.Register("level", "set current level", std::function<void(int)>(&DebugManager::SetLevel));
  console.Register("hide", "hide debug console", std::function<void()>(&DebugManager::Hide));
  // The commands above are registered in every build; only the coin grant is limited to
  // development builds.
  if (!engine::Application::isDevelopmentBuild()) return;
  const int stored = engine::PlayerPrefs::GetInt(prefkeys::MONEY, 0);
  // A stored count of 100 or more gets no grant. Below that, 40 gives a grant of 10040, while 0 or
  // -5 gives 10000.
  if (stored >= COIN_GRANT_BELOW) return;
  // A negative count is a broken store: it is not added again.
  const int grant = (stored > 0 ? stored : 0) + COIN_GRANT;
  if (GameDataManager* wallet = GameDataManager::Instance()) {
    wallet->AddCoins(grant);
  } else {
    engine::Debug::LogError("DebugManager: no wallet, no development coins");
  }
}

void DebugManager::SetLevel(int level) {
  if (PlayerStat* player = PlayerStat::Player()) {
    player->setCurrentLVL(level);
  } else {
    engine::Debug::LogError("DebugManager: no PlayerStat, the level is not set");
  }
}

void DebugManager::Hide() {
  DebugManager* manager = Instance();
  // A missing manager or console object makes the command do nothing.
  if (engine::GameObject* console = manager ? manager->_debugLogManager.Get() : nullptr)
    console->SetActive(false);
}

std::string Feedback::FeedbackURL() {
  const std::string& address = engine::Settings::Current().feedbackAddress;
  if (address.empty()) return "";
  // The subject is escaped because a space or "&" in it would break the link's query.
  return "mailto:" + address + "?subject=" + engine::Application::EscapeURL(Constants::FEEDBACK_MAIL_SUBJECT);
}

void Feedback::SendFeedback() {
  const std::string url = FeedbackURL();
  if (url.empty()) {
    engine::Debug::LogError("Feedback: no feedback address is set");
    return;
  }
  engine::Application::OpenURL(url);
}

}  // namespace velmora
