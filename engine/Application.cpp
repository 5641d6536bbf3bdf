/*
 * Answers questions about the running application from state kept in the shared runtime parts. The
 * platform pointer is read afresh on each call, so installing or removing one takes effect at the
 * next call, and each use has a fallback for null.
 */
#include "engine/Application.h"

#include "engine/IPlatform.h"
#include "engine/Log.h"
#include "engine/RuntimeParts.h"

#ifndef VELMORA_DEVELOPMENT_BUILD
// A build that leaves the macro undefined counts as a non-development build.
#define VELMORA_DEVELOPMENT_BUILD 0
#endif

namespace engine {

namespace {
detail::PlatformPart& Part() {
  return detail::Parts().platform;
}
}  // namespace

RuntimePlatform Application::platform() {
  IPlatform* platform = Part().platform;
  return platform ? platform->Platform() : RuntimePlatform::LinuxPlayer;
}

bool Application::isEditor() {
  const RuntimePlatform p = platform();
  return p == RuntimePlatform::LinuxEditor || p == RuntimePlatform::WindowsEditor ||
         p == RuntimePlatform::OSXEditor;
}

bool Application::isDevelopmentBuild() {
  // Three states: 0 and 1 force the answer, a negative value defers to the build macro.
  const int forced = Part().developmentOverride;
  if (forced >= 0) return forced == 1;
  return VELMORA_DEVELOPMENT_BUILD != 0;
}

void Application::SetDevelopmentBuild(bool value) {
  Part().developmentOverride = value ? 1 : 0;
}
void Application::ClearDevelopmentBuildOverride() {
  Part().developmentOverride = -1;
}

void Application::OpenURL(const std::string& url) {
  IPlatform* platform = Part().platform;
  if (!platform) {
    Debug::Log("OpenURL (no platform): " + url);
    return;
  }
  platform->OpenURL(url);
}

void Application::Quit() {
  IPlatform* platform = Part().platform;
  if (!platform) {
    Debug::Log("Quit (no platform)");
    return;
  }
  platform->Quit();
}

std::string Application::EscapeURL(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Plain char may be signed; without the cast a byte from 0x80 up could give a negative index
    // into kHex. Encoding goes byte by byte, so C3 A9 becomes %C3%A9.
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
  Part().platform = platform;
}
IPlatform* Application::GetPlatform() {
  return Part().platform;
}

std::string Application::dataPath() {
  return Part().dataPath;
}
void Application::SetDataPath(std::string path) {
  // An empty path is stored as the current directory, never as an empty string.
  Part().dataPath = path.empty() ? std::string(".") : std::move(path);
}

}  // namespace engine
