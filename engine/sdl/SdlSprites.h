#pragma once
// The generated sprite sheet: manifest.json plus one PNG per sprite. Textures load on first use, so a
// frame only pays for what it draws; names the manifest lacks get a placeholder (no texture: the drawer
// outlines the sprite's rect), logged once.
#include <map>
#include <set>
#include <string>

#include "engine/Math.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class SdlSprites {
 public:
  struct Sprite {
    SDL_Texture* texture = nullptr;  // null exactly for the placeholder
    int width = 0;
    int height = 0;
    Vector2 pivot{0.5f, 0.5f};  // normalised, from the bottom-left corner
    bool placeholder = false;
  };

  explicit SdlSprites(SDL_Renderer* renderer);
  ~SdlSprites();
  SdlSprites(const SdlSprites&) = delete;
  SdlSprites& operator=(const SdlSprites&) = delete;

  // Reads folder/manifest.json. False (with an error logged naming the file) when it is missing or bad;
  // every sprite is then a placeholder.
  bool Load(const std::string& folder);
  // Null for an empty name (nothing to draw); the placeholder for an unknown or unreadable one.
  const Sprite* Get(const std::string& name);
  // Loads every texture now (start-up cost instead of first-draw cost).
  void Preload();
  int pixelsPerUnit() const { return pixelsPerUnit_; }
  size_t count() const { return entries_.size(); }

 private:
  struct Entry {
    std::string file;
    Sprite sprite;
    bool tried = false;
  };

  const Sprite* Placeholder(const std::string& name);
  bool LoadTexture(Entry& entry);

  SDL_Renderer* renderer_;
  std::string folder_;
  int pixelsPerUnit_ = 64;
  std::map<std::string, Entry> entries_;
  std::set<std::string> reported_;
  Sprite placeholder_;
};

}  // namespace engine
