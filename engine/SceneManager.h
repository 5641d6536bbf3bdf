#pragma once
// Scenes by build index, built in code. There is one current scene; loading replaces it.
#include "engine/Function.h"
#include "engine/StringFwd.h"

namespace engine {

class Scene;

class SceneManager {
 public:
  using Builder = Function<void(Scene&)>;

  // Registering an index again replaces its builder.
  static void Register(int buildIndex, const std::string& name, Builder builder);
  static bool IsRegistered(int buildIndex);
  // Deferred: during a frame the current scene finishes it first; outside a frame the load happens at the
  // start of the next RunFrame. An unknown index logs an error and changes nothing.
  static void LoadScene(int buildIndex);
  // At once (deferred like LoadScene when called during a frame). The builder runs inside Scene::Build,
  // so Awake comes after the whole scene is assembled.
  static void LoadNow(int buildIndex);
  static Scene* Current();
  static bool HasPendingLoad();
  // A pending load, one frame of the current scene (with no scene, only the clock advances), then a load
  // requested during that frame.
  static void RunFrame(double unscaledDelta);
  // Tears the current scene down and forgets the registry.
  static void Clear();
};

}  // namespace engine
