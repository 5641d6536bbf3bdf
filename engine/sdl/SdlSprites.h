#pragma once
// The generated sprite sheet: manifest.json plus one PNG per sprite. A sprite is decoded when it is first
// drawn and scaled once, on the CPU, to the size it is drawn at (the largest size it has been drawn at
// since the output size last changed, never above the art's own size), so a frame copies pixels one to
// one instead of scaling big art down every time, and memory holds art at the size the window shows it.
// A window resize drops the scaled textures; textures not drawn for a while go too. Names the manifest
// lacks get a placeholder (no texture: the drawer outlines the sprite's rect), logged once.
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/Math.h"
#include "engine/SpriteName.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class SdlSprites {
 public:
  struct Sprite {
    SDL_Texture* texture = nullptr;  // null exactly for the placeholder
    int width = 0;                   // of the texture as it stands
    int height = 0;
    Vector2 pivot{0.5f, 0.5f};  // normalised, from the bottom-left corner
    bool placeholder = false;
    bool opaque = false;  // every pixel fully opaque: drawn without blending when untinted
    bool solid = false;   // every pixel the same colour: drawn as a filled rect
    Color solidColor{1, 1, 1, 1};
  };

  explicit SdlSprites(SDL_Renderer* renderer);
  ~SdlSprites();
  SdlSprites(const SdlSprites&) = delete;
  SdlSprites& operator=(const SdlSprites&) = delete;

  // Reads folder/manifest.json. False (with an error logged naming the file) when it is missing or bad;
  // every sprite is then a placeholder.
  bool Load(const std::string& folder);
  // The sprite to draw at about drawWidth x drawHeight output pixels (0: the art's own size). Null for an
  // empty name (nothing to draw); the placeholder for an unknown or unreadable one.
  // quarterTurns (0-3, clockwise on screen) and flipX give the texture already turned and mirrored, so a
  // cell or door standing at a right angle is copied, not rotated, every frame; drawWidth and drawHeight
  // are the size before turning.
  const Sprite* Get(SpriteName name, float drawWidth, float drawHeight, int quarterTurns = 0,
                    bool flipX = false);
  const Sprite* Get(const std::string& name) { return Get(SpriteName::Of(name), 0, 0); }
  // Pivot and placeholder of a sprite without decoding it (masks only need its shape).
  const Sprite* Info(SpriteName name);
  // Decodes every sprite now at its own size (start-up cost instead of first-draw cost).
  void Preload();
  // The output changed size: scaled textures are made again for the new size.
  void OutputResized();
  // Once a drawn frame: forgets textures not drawn for a while.
  void EndFrame();
  int pixelsPerUnit() const { return pixelsPerUnit_; }
  size_t count() const { return entries_.size(); }
  size_t loadedCount() const;
  size_t loadedBytes() const;  // pixels of the textures held, 4 bytes each

 private:
  static constexpr int kVariants = 8;  // quarter turns 0-3, each plain and mirrored
  struct Entry {
    std::string file;
    int artWidth = 0;  // from the manifest; the decoded size once known
    int artHeight = 0;
    Sprite sprite;                 // upright, not mirrored; pivot and placeholder for every variant
    Sprite turned[kVariants - 1];  // the others, made when first drawn so
    bool failed = false;
    int lastUsed = 0;
  };

  Entry* Find(SpriteName name);
  const Sprite* Placeholder(const std::string& name);
  bool LoadTexture(Entry& entry, Sprite& into, int width, int height, int quarterTurns, bool flipX);
  static void Drop(Sprite& sprite);
  static void Drop(Entry& entry);

  SDL_Renderer* renderer_;
  std::string folder_;
  int pixelsPerUnit_ = 64;
  std::map<std::string, Entry> entries_;
  std::unordered_map<const std::string*, Entry*> byName_;  // interned name to entry; null: unknown
  std::set<std::string> reported_;
  Sprite placeholder_;
  int frame_ = 0;
};

}  // namespace engine
