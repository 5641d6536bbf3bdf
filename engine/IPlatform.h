#pragma once
// What a backend does for the device: the platform's name, URLs, quitting and vibration.
#include <string>

#include "engine/RuntimePlatform.h"

namespace engine {

class IPlatform {
 public:
  virtual ~IPlatform() = default;
  virtual RuntimePlatform Platform() const = 0;
  virtual void OpenURL(const std::string& url) = 0;
  virtual void Quit() = 0;
  virtual void Vibrate() = 0;
};

}  // namespace engine
