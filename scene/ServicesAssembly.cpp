/*
 * Adds the database controller, the hidden debug console with the manager that holds it, and the
 * feedback button. The first two need no menu, so they are built before the MainMenu lookup that
 * can end the function early.
 */
#include "scene/ServicesAssembly.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/services/DevConsoleView.h"
#include "scene/UiKit.h"
#include "services/DataBaseController.h"
#include "services/DebugManager.h"

namespace velmora {

void AssembleServices(engine::Scene& scene, engine::GameObject* canvas) {
  scene.CreateObject("DataBaseController")->AddComponent<DataBaseController>();

  // The console draws itself over the game in the window; the object says whether it is shown.
  engine::GameObject* console = ui::Stretched(ui::Canvas(canvas, "ConsoleCanvas", 50), "DebugConsole");
  console->SetActive(false);
  console->AddComponent<engine::DevConsoleView>();
  scene.CreateObject("DebugManager")->AddComponent<DebugManager>()->_debugLogManager = console;

  engine::GameObject* mainMenu = scene.FindIncludingInactive("MainMenu");
  if (!mainMenu) {
    engine::Debug::LogError("Game scene: no MainMenu; the feedback button is left out");
    return;
  }
  // Centred at x 165 and 300 wide, the button spans 15 to 315. The shop button at the same height
  // spans -315 to -15, so a 30 unit gap stays between them.
  engine::Button* button =
      ui::TextButton(mainMenu, "FeedbackButton", {165, -200}, "Feedback", ui::kCalm, {300, 160}, 44);
  auto* feedback = button->gameObject()->AddComponent<Feedback>();
  button->onClick.AddSceneListener(engine::Action<>::Bind<&Feedback::SendFeedback>(feedback));
}

}  // namespace velmora
