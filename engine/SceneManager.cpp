#include "engine/SceneManager.h"

#include <map>
#include <memory>
#include <string>

#include "engine/Log.h"
#include "engine/RuntimeParts.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace engine {

namespace {

using State = detail::ScenePart;

State& S() {
  return detail::Parts().scenes;
}

void TearDownCurrent(State& s) {
  if (!s.current) return;
  Scene* old = s.current;
  delete old;  // OnDisable/OnDestroy still find it as the current scene
  if (s.current == old) s.current = nullptr;
}

void Build(int buildIndex) {
  State& s = S();
  auto it = s.registry.find(buildIndex);
  if (it == s.registry.end()) {
    Debug::LogError("SceneManager: no scene is registered at build index " + std::to_string(buildIndex));
    return;
  }
  // Copies: a builder may register or clear scenes.
  const std::string name = it->second.name;
  const SceneManager::Builder builder = it->second.builder;
  TearDownCurrent(s);
  auto* scene = new Scene(name);
  scene->SetBuildIndex(buildIndex);
  s.current = scene;
  if (builder) scene->Build([&] { builder(*scene); });
}

void ProcessPending() {
  State& s = S();
  // A scene built here may ask for another at once (a loader); each waits for its own turn.
  if (!s.hasPending) return;
  s.hasPending = false;
  Build(s.pending);
}

}  // namespace

void SceneManager::Register(int buildIndex, const std::string& name, Builder builder) {
  if (!builder) {
    Debug::LogError("SceneManager: the builder of scene '" + name + "' is empty");
    return;
  }
  S().registry[buildIndex] = {name, std::move(builder)};
}

bool SceneManager::IsRegistered(int buildIndex) {
  return S().registry.count(buildIndex) != 0;
}

void SceneManager::LoadScene(int buildIndex) {
  State& s = S();
  if (!s.registry.count(buildIndex)) {
    Debug::LogError("SceneManager: no scene is registered at build index " + std::to_string(buildIndex));
    return;
  }
  s.pending = buildIndex;
  s.hasPending = true;
}

void SceneManager::LoadNow(int buildIndex) {
  State& s = S();
  if (s.inFrame) {
    // Tearing down the scene whose frame is running would pull it out from under its own callers.
    LoadScene(buildIndex);
    return;
  }
  if (!s.registry.count(buildIndex)) {
    Debug::LogError("SceneManager: no scene is registered at build index " + std::to_string(buildIndex));
    return;
  }
  s.hasPending = false;
  Build(buildIndex);
}

Scene* SceneManager::Current() {
  return S().current;
}

bool SceneManager::HasPendingLoad() {
  return S().hasPending;
}

void SceneManager::RunFrame(double unscaledDelta) {
  State& s = S();
  if (s.inFrame) {
    Debug::LogError("SceneManager::RunFrame called from inside a frame");
    return;
  }
  ProcessPending();
  if (s.current) {
    s.inFrame = true;
    s.current->Frame(unscaledDelta);
    s.inFrame = false;
  } else {
    Time::Advance(unscaledDelta);  // the clock runs even before the first scene
  }
  ProcessPending();
}

void SceneManager::Clear() {
  State& s = S();
  if (s.inFrame) {
    Debug::LogError("SceneManager::Clear called from inside a frame");
    return;
  }
  s.hasPending = false;
  TearDownCurrent(s);
  s.registry.clear();
  s.hasPending = false;
}

void detail::TearDownScenes(RuntimeParts& parts) {
  State& s = parts.scenes;
  s.hasPending = false;
  s.inFrame = false;
  TearDownCurrent(s);
  s.registry.clear();
}

}  // namespace engine
