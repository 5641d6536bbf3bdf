/*
 * Passes a vibration request to the installed platform, or logs a line when there is none.
 */
#include "engine/Handheld.h"

#include "engine/Application.h"
#include "engine/IPlatform.h"
#include "engine/Log.h"

namespace engine {

void Handheld::Vibrate() {
  if (IPlatform* platform = Application::GetPlatform()) {
    platform->Vibrate();
  } else {
    Debug::Log("Vibrate (no platform)");
  }
}

}  // namespace engine
