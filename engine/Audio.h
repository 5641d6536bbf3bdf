#pragma once
// The installed audio backend (not owned). With none, playing does nothing.
namespace engine {

class IAudioBackend;

class Audio {
 public:
  static void SetBackend(IAudioBackend* backend);
  static IAudioBackend* Backend();
};

}  // namespace engine
