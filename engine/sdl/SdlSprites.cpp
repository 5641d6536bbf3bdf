#include "engine/sdl/SdlSprites.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/Json.h"
#include "engine/Log.h"

namespace engine {

namespace {

constexpr int kKeepFrames = 600;     // a texture not drawn for ten seconds is decoded again if it comes back
constexpr float kGrowth = 1.5f;      // drawn larger than its texture: the next one is at least this much larger
constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;

bool AllOpaque(const SDL_Surface* s) {
  const Uint32 alphaMask = s->format->Amask;
  if (alphaMask == 0) return true;
  for (int y = 0; y < s->h; ++y) {
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      if ((row[x] & alphaMask) != alphaMask) return false;
    }
  }
  return true;
}

// The size to make a texture for a draw of want pixels, given the one there is (0 x 0: none).
int Grown(float want, int have, int art) {
  int w = static_cast<int>(std::ceil(want));
  if (have > 0 && w > have) w = std::max(w, static_cast<int>(std::ceil(have * kGrowth)));
  return std::clamp(w, 1, art);
}

}  // namespace

SdlSprites::SdlSprites(SDL_Renderer* renderer) : renderer_(renderer) { placeholder_.placeholder = true; }

SdlSprites::~SdlSprites() {
  for (auto& [name, entry] : entries_) Drop(entry);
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
    entry.artWidth = w;
    entry.artHeight = h;
    if (def.contains("pivot") && def["pivot"].is_array() && def["pivot"].size() == 2) {
      float px = 0.5f, py = 0.5f;
      if (JsonToFloat(def["pivot"][0], px) && JsonToFloat(def["pivot"][1], py)) entry.sprite.pivot = {px, py};
    }
    entries_[name] = std::move(entry);
  }
  byName_.clear();
  return true;
}

void SdlSprites::Drop(Entry& entry) {
  if (entry.sprite.texture) SDL_DestroyTexture(entry.sprite.texture);
  entry.sprite.texture = nullptr;
  entry.sprite.width = entry.sprite.height = 0;
}

bool SdlSprites::LoadTexture(Entry& entry, int width, int height) {
  const std::string path = folder_ + "/" + entry.file;
  SDL_Surface* decoded = IMG_Load(path.c_str());
  if (!decoded) {
    Debug::LogError("Sprites: cannot load " + path + ": " + IMG_GetError());
    entry.failed = true;
    return false;
  }
  SDL_Surface* art = decoded;
  if (decoded->format->format != kFormat) {
    art = SDL_ConvertSurfaceFormat(decoded, kFormat, 0);
    SDL_FreeSurface(decoded);
    if (!art) {
      Debug::LogError("Sprites: cannot convert " + path + ": " + SDL_GetError());
      entry.failed = true;
      return false;
    }
  }
  entry.artWidth = art->w;
  entry.artHeight = art->h;
  width = width <= 0 ? art->w : std::clamp(width, 1, art->w);
  height = height <= 0 ? art->h : std::clamp(height, 1, art->h);
  SDL_Surface* sized = art;
  if (width != art->w || height != art->h) {
    sized = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kFormat);
    if (!sized || SDL_SoftStretchLinear(art, nullptr, sized, nullptr) != 0) {
      Debug::LogWarning("Sprites: cannot scale " + path + " (" + SDL_GetError() + "); drawing it at its own size");
      if (sized) SDL_FreeSurface(sized);
      sized = art;
    } else {
      SDL_FreeSurface(art);
    }
  }
  const bool opaque = AllOpaque(sized);
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, sized);
  const int tw = sized->w, th = sized->h;
  SDL_FreeSurface(sized);
  if (!t) {
    Debug::LogError("Sprites: cannot make a texture of " + path + ": " + SDL_GetError());
    entry.failed = true;
    return false;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  Drop(entry);
  entry.sprite.texture = t;
  entry.sprite.width = tw;
  entry.sprite.height = th;
  entry.sprite.opaque = opaque;
  return true;
}

const SdlSprites::Sprite* SdlSprites::Placeholder(const std::string& name) {
  if (reported_.insert(name).second) Debug::LogWarning("Sprites: no sprite '" + name + "'; drawing a placeholder");
  return &placeholder_;
}

SdlSprites::Entry* SdlSprites::Find(SpriteName name) {
  auto it = byName_.find(name.key());
  if (it != byName_.end()) return it->second;
  auto entry = entries_.find(name.str());
  Entry* found = entry == entries_.end() ? nullptr : &entry->second;
  byName_.emplace(name.key(), found);
  return found;
}

const SdlSprites::Sprite* SdlSprites::Info(SpriteName name) {
  if (name.empty()) return nullptr;
  Entry* entry = Find(name);
  if (!entry || entry->failed) return Placeholder(name.str());
  return &entry->sprite;
}

const SdlSprites::Sprite* SdlSprites::Get(SpriteName name, float drawWidth, float drawHeight) {
  if (name.empty()) return nullptr;
  Entry* entry = Find(name);
  if (!entry || entry->failed) return Placeholder(name.str());
  entry->lastUsed = frame_;
  Sprite& s = entry->sprite;
  const bool full = drawWidth <= 0 || drawHeight <= 0;
  if (s.texture) {
    if (full ? (s.width >= entry->artWidth && s.height >= entry->artHeight)
             : (drawWidth <= s.width + 0.5f || s.width >= entry->artWidth) &&
                   (drawHeight <= s.height + 0.5f || s.height >= entry->artHeight)) {
      return &s;
    }
  }
  int w = 0, h = 0;  // 0: the art's own size
  if (!full && entry->artWidth > 0 && entry->artHeight > 0) {
    w = Grown(drawWidth, s.width, entry->artWidth);
    h = Grown(drawHeight, s.height, entry->artHeight);
  }
  if (!LoadTexture(*entry, w, h)) return Placeholder(name.str());
  return &s;
}

void SdlSprites::Preload() {
  for (auto& [name, entry] : entries_) {
    if (!entry.failed && !entry.sprite.texture) LoadTexture(entry, 0, 0);
  }
}

void SdlSprites::OutputResized() {
  for (auto& [name, entry] : entries_) Drop(entry);
}

void SdlSprites::EndFrame() {
  ++frame_;
  if (frame_ % 60 != 0) return;
  for (auto& [name, entry] : entries_) {
    if (entry.sprite.texture && frame_ - entry.lastUsed > kKeepFrames) Drop(entry);
  }
}

size_t SdlSprites::loadedCount() const {
  size_t n = 0;
  for (const auto& [name, entry] : entries_) n += entry.sprite.texture ? 1 : 0;
  return n;
}

}  // namespace engine

namespace engine {
size_t SdlSprites::loadedBytes() const {
  size_t n = 0;
  for (const auto& [name, entry] : entries_) {
    if (entry.sprite.texture) n += static_cast<size_t>(entry.sprite.width) * static_cast<size_t>(entry.sprite.height) * 4;
  }
  return n;
}
}  // namespace engine
