#include "engine/Audio.h"

namespace engine {

namespace {
IAudioBackend* gBackend = nullptr;
}

void Audio::SetBackend(IAudioBackend* backend) {
  gBackend = backend;
}
IAudioBackend* Audio::Backend() {
  return gBackend;
}

}  // namespace engine
