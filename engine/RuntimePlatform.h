/*
 * Numbers the platforms consecutively from 0, so inserting one renumbers those after it.
 */
#pragma once

namespace engine {

enum class RuntimePlatform {
  Android,
  IPhonePlayer,
  LinuxEditor,
  LinuxPlayer,
  WindowsEditor,
  OSXEditor,
  WebGLPlayer
};

}  // namespace engine
