#include "engine/services/DevConsoleView.h"

#include "engine/services/DevConsole.h"

namespace engine {

void DevConsoleView::OnEnable() {
  DevConsole::Main().SetVisible(true);
}
void DevConsoleView::OnDisable() {
  DevConsole::Main().SetVisible(false);
}

}  // namespace engine
