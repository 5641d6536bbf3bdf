#include "ui/AfterSplash.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "ui/SplashImageControl.h"

namespace velmora {

void AfterSplash::Collect(engine::GameObject* object) {
  if (auto* image = object->GetComponent<engine::Image>()) kept_.push_back({image, {}, image->color.a});
  if (auto* text = object->GetComponent<engine::Text>()) kept_.push_back({{}, text, text->color.a});
  for (const auto& child : object->children()) {
    if (!child->isDestroyed()) Collect(child.get());
  }
}

void AfterSplash::LateUpdate() {
  if (done_) return;
  const bool splash = FindObjectOfType<SplashImageControl>() != nullptr;
  if (splash && !waiting_) {
    kept_.clear();
    Collect(gameObject());
    waiting_ = true;
  }
  if (waiting_) {
    // Every frame: other code may set a colour meanwhile (the login field's label does).
    for (Kept& k : kept_) {
      if (engine::Image* image = k.image.Get()) image->color.a = splash ? 0 : k.alpha;
      if (engine::Text* text = k.text.Get()) text->color.a = splash ? 0 : k.alpha;
    }
  }
  if (!splash) {
    waiting_ = false;
    done_ = true;  // the splash comes once a launch
    kept_.clear();
  }
}

}  // namespace velmora
