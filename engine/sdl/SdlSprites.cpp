#include "engine/sdl/SdlSprites.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/Json.h"
#include "engine/Log.h"

namespace engine {


SdlSprites::SdlSprites(SDL_Renderer* renderer) : renderer_(renderer) { placeholder_.placeholder = true; }

SdlSprites::~SdlSprites() {
  for (auto& [name, entry] : entries_) {
    if (entry.sprite.texture) SDL_DestroyTexture(entry.sprite.texture);
  }
}

bool SdlSprites::Load(const std::string& folder) {
  folder_ = folder;
  const std::string path = folder + "/manifest.json";
  Json manifest;
  std::string error;
  if (!LoadJsonFile(path, manifest, error)) {
    Debug::LogError("Sprites: " + error + "; every sprite is drawn as a placeholder");
    return false;
  }
  if (!manifest.is_object() || !manifest.contains("sprites") || !manifest["sprites"].is_object()) {
    Debug::LogError("Sprites: " + path + ": field 'sprites' is missing; every sprite is drawn as a placeholder");
    return false;
  }
  int ppu = 0;
  if (manifest.contains("pixelsPerUnit") && JsonToInt(manifest["pixelsPerUnit"], ppu) && ppu > 0) pixelsPerUnit_ = ppu;
  for (const auto& [name, def] : manifest["sprites"].items()) {
    Entry entry;
    std::string where = path + ": sprite '" + name + "'";
    if (!def.is_object() || !ReadField(def, "file", entry.file, error, where)) {
      Debug::LogError("Sprites: " + (def.is_object() ? error : where + " must be an object"));
      continue;
    }
    int w = 0, h = 0;
    if (def.contains("width")) JsonToInt(def["width"], w);
    if (def.contains("height")) JsonToInt(def["height"], h);
    entry.sprite.width = w;
    entry.sprite.height = h;
    if (def.contains("pivot") && def["pivot"].is_array() && def["pivot"].size() == 2) {
      float px = 0.5f, py = 0.5f;
      if (JsonToFloat(def["pivot"][0], px) && JsonToFloat(def["pivot"][1], py)) entry.sprite.pivot = {px, py};
    }
    entries_[name] = std::move(entry);
  }
  return true;
}

bool SdlSprites::LoadTexture(Entry& entry) {
  entry.tried = true;
  const std::string path = folder_ + "/" + entry.file;
  SDL_Texture* t = IMG_LoadTexture(renderer_, path.c_str());
  if (!t) {
    Debug::LogError("Sprites: cannot load " + path + ": " + IMG_GetError());
    return false;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  int w = 0, h = 0;
  SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
  entry.sprite.texture = t;
  entry.sprite.width = w;
  entry.sprite.height = h;
  return true;
}

const SdlSprites::Sprite* SdlSprites::Placeholder(const std::string& name) {
  if (reported_.insert(name).second) Debug::LogWarning("Sprites: no sprite '" + name + "'; drawing a placeholder");
  return &placeholder_;
}

const SdlSprites::Sprite* SdlSprites::Get(const std::string& name) {
  if (name.empty()) return nullptr;
  auto it = entries_.find(name);
  if (it == entries_.end()) return Placeholder(name);
  Entry& entry = it->second;
  if (!entry.sprite.texture && (entry.tried || !LoadTexture(entry))) return Placeholder(name);
  return &entry.sprite;
}

void SdlSprites::Preload() {
  for (auto& [name, entry] : entries_) {
    if (!entry.tried) LoadTexture(entry);
  }
}

}  // namespace engine
