/*
 * Keeps the backend pointer in the shared runtime parts; null uninstalls the backend.
 */
#include "engine/Audio.h"

#include "engine/RuntimeParts.h"

namespace engine {

void Audio::SetBackend(IAudioBackend* backend) {
  detail::Parts().platform.audio = backend;
}
IAudioBackend* Audio::Backend() {
  return detail::Parts().platform.audio;
}

}  // namespace engine
