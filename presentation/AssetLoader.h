#pragma once
// The older store of element skins. A skin is known by the name of its master (clothes) sprite; owned
// skins and the current one live in the preferences store under those names.
#include "core/PrefKeys.h"
#include "engine/Action.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/List.h"
#include "engine/StringField.h"

namespace velmora {

class AssetLoader : public engine::Component {
 public:
  static AssetLoader* assetLoader() { return instance_; }

  static constexpr const char* CURRENT_ELEMENT_SPRITE_KEY = prefkeys::CURRENT_ELEMENT_SPRITE;

  // Set by the scene: the master list and its parallel lists (entry i of each belongs to skin i).
  engine::List<engine::StringField> _elementColorSprites;
  engine::List<engine::StringField> _elementNoColorSprites;
  engine::List<engine::StringField> _bottlesSprites;
  engine::List<engine::StringField> _doorSprites;
  engine::List<engine::StringField> _backgroundSprites;

  // Raised in this order whenever the current skin is set. The scene may add its own listeners.
  engine::ControlEvent<> onCurrentElementSpriteChanged;
  engine::ControlEvent<> onCurrentBottleSpriteChanged;
  engine::ControlEvent<> onCurrentBackgroundSpriteChanged;

  void SetElementSprite(const std::string& sprite);
  void BuySkin(const std::string& sprite);  // the price is taken by the caller
  bool isAvalibleSprite(const std::string& sprite) const;
  const engine::List<engine::StringField>& AvalibleSkins() const { return _avalibleSkins; }
  const std::string& CurrentElementSpriteName() const { return _currentElementSprite.str(); }

  // The current skin's sprites; empty when the current name matches no master sprite.
  std::string CurrentColorElementSprite() const;
  std::string CurrentNoColorSprite() const;
  std::string CurrentBottlesSprite() const;
  std::string CurrentDoorSprite() const;
  std::string CurrentBackgroundSprite() const;

  void subscribeElementChange(const engine::Action<>& a) { onCurrentElementSpriteChanged.AddListener(a); }
  void unsubscribeElementChange(const engine::Action<>& a) {
    onCurrentElementSpriteChanged.RemoveListener(a);
  }
  void subscribeBottleChange(const engine::Action<>& a) { onCurrentBottleSpriteChanged.AddListener(a); }
  void unsubscribeBottleChange(const engine::Action<>& a) { onCurrentBottleSpriteChanged.RemoveListener(a); }
  void subscribeBackgroundChange(const engine::Action<>& a) {
    onCurrentBackgroundSpriteChanged.AddListener(a);
  }
  void unsubscribeBackgroundChange(const engine::Action<>& a) {
    onCurrentBackgroundSpriteChanged.RemoveListener(a);
  }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  int CurrentIndex() const;  // -1 when no master sprite has the current name
  std::string Entry(const engine::List<engine::StringField>& list) const;

  static inline AssetLoader* instance_ = nullptr;
  engine::StringField _currentElementSprite;
  engine::List<engine::StringField> _avalibleSkins;
};

}  // namespace velmora
