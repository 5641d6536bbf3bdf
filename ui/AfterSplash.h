#pragma once
// Keeps a screen out of sight while the launch splash is up, so the two never show through each other
// (the first launch's login form): its pictures and words are see-through until the splash has gone,
// then come back as they were. Its buttons keep working all along.
#include <vector>

#include "engine/Component.h"
#include "engine/Handle.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace velmora {

class AfterSplash final : public engine::Component {
 public:
  bool Waiting() const { return waiting_; }

 protected:
  void LateUpdate() override;

 private:
  void Collect(engine::GameObject* object);
  struct Kept {
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Text> text;
    float alpha = 1;
  };
  std::vector<Kept> kept_;
  bool waiting_ = false;
  bool done_ = false;
};

}  // namespace velmora
