#pragma once
// Draws one prisoner: clothes tinted with its colour, the cover while it is hidden, the drawing orders
// that stack a bottle's prisoners, and the landing clip and sound.
#include "engine/Component.h"
#include "engine/Function.h"
#include "engine/Handle.h"
#include "engine/Math.h"
#include "engine/StringField.h"

namespace engine {
class GameObject;
class SpriteRenderer;
class SpriteMask;
class ClipAnimation;
class AudioSource;
}  // namespace engine

namespace velmora {

class ColorSymbol;
class GameDataManager;

class ElementDraw final : public engine::Component {
 public:
  // Set by the prisoner template.
  engine::SpriteRenderer* _ColorSprite = nullptr;    // clothes; the only tinted part
  engine::SpriteRenderer* _NoColorSprite = nullptr;  // body
  engine::GameObject* _hideSprite = nullptr;         // cover group, active exactly while hidden
  engine::SpriteRenderer* _hideColorSprite = nullptr;
  engine::SpriteRenderer* _hideNoColorSprite = nullptr;
  engine::SpriteRenderer* _specialTexture = nullptr;  // overlay at the clothes' order
  engine::SpriteMask* _spriteMask = nullptr;          // enabled exactly while not hidden
  int _hideColorSpriteDefoultLayer = 3;
  int _hideNoColorSpriteDefoultLayer = 4;
  int _ColorSpriteDefoultLayer = 1;
  int _NoColorSpriteDefoultLayer = 2;
  engine::ClipAnimation* animation = nullptr;
  engine::StringField _rightDrop;
  engine::StringField _lefrtDrop;
  engine::AudioSource* audioSource = nullptr;
  ColorSymbol* symbols = nullptr;  // refreshed when the colour, cover or drawing order changes

  // When set, replaces the skin catalogue as the source of prisoner art (boards drawn without one).
  // Without either, the template's sprites stay.
  static inline engine::Function<void(ElementDraw&)> spriteSource;

  void SetSprite();
  void SetColor(engine::Color color);
  void IsHide(bool isHide);
  void SetOrderLayer(int number);
  void PlayDropAmim(bool isRight);
  void PlaySound();

  engine::Color color() const { return _color; }
  bool isHidden() const { return _isHidden; }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Missing(const char* field) const;

  engine::Ref<GameDataManager> _wallet;  // whose race and gender events we listen to

  engine::Color _color{1, 1, 1, 1};
  bool _isHidden = false;
};

}  // namespace velmora
