#pragma once
// Shared by the cell and door drawers: one sprite renderer on this object shows a piece of the prison
// art of the selected race. The gender does not change prison art, so only race changes repaint it.
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/StringFwd.h"

namespace engine {
class SpriteRenderer;
}

namespace velmora {

class GameDataManager;
struct PrisonModel;

class PrisonArtDraw : public engine::Component {
 public:
  void SetSprite();

 protected:
  void Start() override;
  void OnDestroy() override;

  // Which piece of the model this drawer shows, and its name for error lines.
  virtual const std::string& Piece(const PrisonModel& model) const = 0;
  virtual const char* Kind() const = 0;

 private:
  engine::Ref<engine::SpriteRenderer> _spriteRenderer;  // on this object
  engine::Ref<GameDataManager> _wallet;                 // whose race event we listen to
};

}  // namespace velmora
