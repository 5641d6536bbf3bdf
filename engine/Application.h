#pragma once
// The running application: platform, build flavour, URLs, quitting, the folder for local files.
#include <string>

#include "engine/RuntimePlatform.h"

namespace engine {

class IPlatform;

class Application {
 public:
  using RuntimePlatform = ::engine::RuntimePlatform;

  // The installed platform's, or LinuxPlayer when none is installed.
  static RuntimePlatform platform();
  static bool isEditor();
  // From the build (VELMORA_DEVELOPMENT_BUILD) unless a test overrode it.
  static bool isDevelopmentBuild();
  static void SetDevelopmentBuild(bool value);
  static void ClearDevelopmentBuildOverride();

  // With no platform installed these log an info line and do nothing.
  static void OpenURL(const std::string& url);
  static void Quit();

  // Percent-encodes everything but A-Z a-z 0-9 - _ . ~ (a space becomes %20).
  static std::string EscapeURL(const std::string& text);

  static void SetPlatform(IPlatform* platform);  // not owned; null uninstalls
  static IPlatform* GetPlatform();

  static std::string dataPath();  // default "."
  static void SetDataPath(std::string path);
};

}  // namespace engine
