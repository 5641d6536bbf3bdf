#include "engine/Application.h"

#include "engine/IPlatform.h"
#include "engine/Log.h"

#ifndef VELMORA_DEVELOPMENT_BUILD
#define VELMORA_DEVELOPMENT_BUILD 0
#endif

namespace engine {

namespace {
IPlatform* gPlatform = nullptr;
int gDevelopmentOverride = -1;  // -1: as built
std::string& DataPath() {
  static std::string path = ".";
  return path;
}
}  // namespace

RuntimePlatform Application::platform() {
  return gPlatform ? gPlatform->Platform() : RuntimePlatform::LinuxPlayer;
}

bool Application::isEditor() {
  const RuntimePlatform p = platform();
  return p == RuntimePlatform::LinuxEditor || p == RuntimePlatform::WindowsEditor ||
         p == RuntimePlatform::OSXEditor;
}

bool Application::isDevelopmentBuild() {
  if (gDevelopmentOverride >= 0) return gDevelopmentOverride == 1;
  return VELMORA_DEVELOPMENT_BUILD != 0;
}

void Application::SetDevelopmentBuild(bool value) {
  gDevelopmentOverride = value ? 1 : 0;
}
void Application::ClearDevelopmentBuildOverride() {
  gDevelopmentOverride = -1;
}

void Application::OpenURL(const std::string& url) {
  if (!gPlatform) {
    Debug::Log("OpenURL (no platform): " + url);
    return;
  }
  gPlatform->OpenURL(url);
}

void Application::Quit() {
  if (!gPlatform) {
    Debug::Log("Quit (no platform)");
    return;
  }
  gPlatform->Quit();
}

std::string Application::EscapeURL(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '_' || c == '.' || c == '~';
    if (unreserved) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

void Application::SetPlatform(IPlatform* platform) {
  gPlatform = platform;
}
IPlatform* Application::GetPlatform() {
  return gPlatform;
}

std::string Application::dataPath() {
  return DataPath();
}
void Application::SetDataPath(std::string path) {
  DataPath() = path.empty() ? std::string(".") : std::move(path);
}

}  // namespace engine
