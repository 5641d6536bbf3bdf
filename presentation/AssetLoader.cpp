/*
 * Keeps which skins are owned and which one is worn, saving each change to PlayerPrefs and
 * announcing a newly set skin through three events. Start rebuilds the owned list from the store,
 * and until then SetElementSprite refuses every skin not bought in this session. The sprite
 * getters find the worn skin's index in the master list and read the same index in a parallel
 * list.
 */
#include "presentation/AssetLoader.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/Prefs.h"

namespace velmora {

void AssetLoader::Awake() {
  instance_ = this;
}

void AssetLoader::OnDestroy() {
  // A loader that woke later may have taken the place, and must not be cleared by an older one.
  if (instance_ == this) instance_ = nullptr;
}

void AssetLoader::Start() {
  if (_elementColorSprites.empty()) {
    engine::Debug::LogError("AssetLoader: _elementColorSprites is empty; there is no default skin");
    return;
  }
  for (const std::string& sprite : _elementColorSprites) {
    // The key's presence means owned; its value is not looked at.
    if (engine::PlayerPrefs::HasKey(sprite)) _avalibleSkins.push_back(sprite);
  }
  const std::string& first = _elementColorSprites.front();
  _currentElementSprite = engine::PlayerPrefs::GetString(CURRENT_ELEMENT_SPRITE_KEY, first);
  // Later runs end here without raising an event, so listeners must read the worn skin themselves
  // at the start.
  if (engine::PlayerPrefs::HasKey(first)) return;
  // First run: the first skin is given and worn.
  engine::PlayerPrefs::SetInt(first, 1);
  // Must come before SetElementSprite, which refuses a skin that is not in this list.
  _avalibleSkins.push_back(first);
  SetElementSprite(first);
}

void AssetLoader::SetElementSprite(const std::string& sprite) {
  if (!isAvalibleSprite(sprite)) return;
  // Set and saved before the events, so listeners read the new skin. They are raised even if it
  // was already worn.
  _currentElementSprite = sprite;
  engine::PlayerPrefs::SetString(CURRENT_ELEMENT_SPRITE_KEY, sprite);
  onCurrentElementSpriteChanged.Invoke();
  onCurrentBottleSpriteChanged.Invoke();
  onCurrentBackgroundSpriteChanged.Invoke();
}

void AssetLoader::BuySkin(const std::string& sprite) {
  // A skin already owned is not put on by this call.
  if (isAvalibleSprite(sprite)) return;
  _avalibleSkins.push_back(sprite);
  engine::PlayerPrefs::SetInt(sprite, 1);
  SetElementSprite(sprite);
}

bool AssetLoader::isAvalibleSprite(const std::string& sprite) const {
  return std::find(_avalibleSkins.begin(), _avalibleSkins.end(), sprite) != _avalibleSkins.end();
}

int AssetLoader::CurrentIndex() const {
  const auto it = std::find(_elementColorSprites.begin(), _elementColorSprites.end(), _currentElementSprite);
  return it == _elementColorSprites.end() ? -1 : static_cast<int>(it - _elementColorSprites.begin());
}

// A name outside the master list gives an empty string silently, while a short parallel list is
// logged: index 3 in a list of 3 is an error.
std::string AssetLoader::Entry(const engine::List<engine::StringField>& list) const {
  const int k = CurrentIndex();
  if (k < 0) return {};
  if (k >= static_cast<int>(list.size())) {
    engine::Debug::LogError("AssetLoader: a skin list is shorter than _elementColorSprites (no entry " +
                            std::to_string(k) + ")");
    return {};
  }
  return list[static_cast<size_t>(k)];
}

std::string AssetLoader::CurrentColorElementSprite() const {
  return Entry(_elementColorSprites);
}
std::string AssetLoader::CurrentNoColorSprite() const {
  return Entry(_elementNoColorSprites);
}
std::string AssetLoader::CurrentBottlesSprite() const {
  return Entry(_bottlesSprites);
}
std::string AssetLoader::CurrentDoorSprite() const {
  return Entry(_doorSprites);
}
std::string AssetLoader::CurrentBackgroundSprite() const {
  return Entry(_backgroundSprites);
}

}  // namespace velmora
