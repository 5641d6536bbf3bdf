/*
 * Reads the sprite manifest and hands out textures decoded on demand at about the size they are
 * drawn. Load fills entries_, and Get finds a name through byName_, returns its texture if that is
 * large enough and otherwise has LoadTexture read the file again at a larger size. Info answers
 * from the entry without decoding. The returned pointers lead into entries_ or to the one shared
 * placeholder, and a texture lasts until it is replaced by a larger one or dropped by EndFrame,
 * OutputResized or the destructor.
 */
#include "engine/sdl/SdlSprites.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/Json.h"
#include "engine/Log.h"

namespace engine {

namespace {

constexpr int kKeepFrames = 600;  // a texture not drawn for ten seconds is decoded again if it comes back
constexpr float kGrowth = 1.5f;   // drawn larger than its texture: the next one is at least this much larger
constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;

// Lets the drawer copy without blending when no pixel is see-through. Rows are stepped by pitch
// because SDL may pad them. Reading whole Uint32 pixels needs a 32-bit surface, which LoadTexture
// ensures by converting to kFormat.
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

// first receives the raw top-left pixel even when the answer is false, and 0 for an empty surface.
bool AllSame(const SDL_Surface* s, Uint32& first) {
  first = s->w > 0 && s->h > 0 ? *static_cast<const Uint32*>(s->pixels) : 0;
  for (int y = 0; y < s->h; ++y) {
    const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      if (row[x] != first) return false;
    }
  }
  return true;
}

// The picture mirrored left to right (when asked), then turned clockwise by quarter turns, as the
// renderer would draw it turned about its centre.
SDL_Surface* Turned(SDL_Surface* src, int quarterTurns, bool flipX) {
  const int w = src->w, h = src->h;
  const bool swap = quarterTurns % 2 != 0;
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, swap ? h : w, swap ? w : h, 32, kFormat);
  if (!out) return nullptr;
  const auto at = [](const SDL_Surface* s, int x, int y) {
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch)[x];
  };
  for (int y = 0; y < out->h; ++y) {
    Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + y * out->pitch);
    for (int x = 0; x < out->w; ++x) {
      // Works back from each output pixel, so none is left unset. One quarter turn of a 3 x 2
      // picture gives 2 x 3, and its top-right pixel (1, 0) reads sx = 0, sy = 2 - 1 - 1 = 0, the
      // source's top left, as a clockwise turn should.
      int sx = 0, sy = 0;  // the source pixel, before mirroring
      switch (quarterTurns) {
        case 1:
          sx = y;
          sy = h - 1 - x;
          break;
        case 2:
          sx = w - 1 - x;
          sy = h - 1 - y;
          break;
        case 3:
          sx = w - 1 - y;
          sy = x;
          break;
        default:
          sx = x;
          sy = y;
          break;
      }
      row[x] = at(src, flipX ? w - 1 - sx : sx, sy);
    }
  }
  return out;
}

// The size to make a texture for a draw of want pixels, given the one there is (0 x 0: none).
int Grown(float want, int have, int art) {
  int w = static_cast<int>(std::ceil(want));
  // Growing in steps spares a decode for each extra pixel of a swelling sprite: with 100 there and
  // 101 wanted the result is 150, or 120 if the art is only 120. art must be at least 1, as
  // std::clamp needs its bounds in order; Get checks that.
  if (have > 0 && w > have) w = std::max(w, static_cast<int>(std::ceil(have * kGrowth)));
  return std::clamp(w, 1, art);
}

}  // namespace

SdlSprites::SdlSprites(SDL_Renderer* renderer) : renderer_(renderer) {
  placeholder_.placeholder = true;
}

SdlSprites::~SdlSprites() {
  for (auto& [name, entry] : entries_) Drop(entry);
}

bool SdlSprites::Load(const std::string& folder) {
  folder_ = folder;
  const std::string path = folder + "/manifest.json";
  Json manifest, sprites;
  std::string error;
  if (!LoadDataFile(path, manifest, error) || !ReadObject(manifest, "sprites", sprites, error, path)) {
    Debug::LogError("Sprites: " + error + "; every sprite is drawn as a placeholder");
    return false;
  }
  int ppu = 0;
  if (manifest.contains("pixelsPerUnit") && JsonToInt(manifest["pixelsPerUnit"], ppu) && ppu > 0)
    pixelsPerUnit_ = ppu;
  // A broken entry loses only its own sprite.
  for (const auto& [name, def] : sprites.items()) {
    Entry entry;
    std::string where = path + ": sprite '" + name + "'";
    if (!ExpectObject(def, error, where) || !ReadField(def, "file", entry.file, error, where)) {
      Debug::LogError("Sprites: " + error);
      continue;
    }
    // A size left at 0 makes Get ask for the art's own size; LoadTexture then stores the real one.
    int w = 0, h = 0;
    if (def.contains("width")) JsonToInt(def["width"], w);
    if (def.contains("height")) JsonToInt(def["height"], h);
    entry.artWidth = w;
    entry.artHeight = h;
    if (def.contains("pivot") && def["pivot"].is_array() && def["pivot"].size() == 2) {
      // Both numbers must convert, or the sprite keeps its default pivot.
      float px = 0.5f, py = 0.5f;
      if (JsonToFloat(def["pivot"][0], px) && JsonToFloat(def["pivot"][1], py)) entry.sprite.pivot = {px, py};
    }
    entries_[name] = std::move(entry);
  }
  // byName_ holds pointers into entries_ and also remembers names that were not found, so its
  // answers expire when the entries change.
  byName_.clear();
  return true;
}

// Takes a sprite with or without a texture. The pivot stays, because Info still serves it after
// the texture is gone.
void SdlSprites::Drop(Sprite& sprite) {
  if (sprite.texture) SDL_DestroyTexture(sprite.texture);
  sprite.texture = nullptr;
  sprite.width = sprite.height = 0;
}

void SdlSprites::Drop(Entry& entry) {
  Drop(entry.sprite);
  for (Sprite& t : entry.turned) Drop(t);
}

// width and height are the size before the turn, and zero or less asks for the art's own. A
// failure marks the entry, so that Get and Preload do not try the same file again.
bool SdlSprites::LoadTexture(Entry& entry, Sprite& into, int width, int height, int quarterTurns,
                             bool flipX) {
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
  // Held to the art's size: a larger texture would take more memory and show no more detail.
  width = width <= 0 ? art->w : std::clamp(width, 1, art->w);
  height = height <= 0 ? art->h : std::clamp(height, 1, art->h);
  // From here on sized is the one surface still owned; a step that replaces it frees the one
  // before.
  SDL_Surface* sized = art;
  if (width != art->w || height != art->h) {
    sized = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, kFormat);
    if (!sized || SDL_SoftStretchLinear(art, nullptr, sized, nullptr) != 0) {
      Debug::LogWarning("Sprites: cannot scale " + path + " (" + SDL_GetError() +
                        "); drawing it at its own size");
      if (sized) SDL_FreeSurface(sized);
      sized = art;
    } else {
      SDL_FreeSurface(art);
    }
  }
  if (quarterTurns != 0 || flipX) {
    if (SDL_Surface* turned = Turned(sized, quarterTurns, flipX)) {
      SDL_FreeSurface(sized);
      sized = turned;
    }
  }
  const bool opaque = AllOpaque(sized);
  Uint32 first = 0;
  const bool solid = AllSame(sized, first);
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, sized);
  const int tw = sized->w, th = sized->h;
  Uint8 r = 255, g = 255, b = 255, a = 255;
  // Reads the surface's format, so it has to come before the surface is freed.
  SDL_GetRGBA(first, sized->format, &r, &g, &b, &a);
  SDL_FreeSurface(sized);
  if (!t) {
    Debug::LogError("Sprites: cannot make a texture of " + path + ": " + SDL_GetError());
    entry.failed = true;
    return false;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  // The old texture goes only once the new one exists, so a failure above leaves into as it was.
  Drop(into);
  into.texture = t;
  into.width = tw;
  into.height = th;
  into.opaque = opaque;
  into.solid = solid;
  into.solidColor = {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
  into.pivot = entry.sprite.pivot;
  return true;
}

const SdlSprites::Sprite* SdlSprites::Placeholder(const std::string& name) {
  // insert reports true only for a new name, so each missing sprite is logged once and not in
  // every frame.
  if (reported_.insert(name).second)
    Debug::LogWarning("Sprites: no sprite '" + name + "'; drawing a placeholder");
  return &placeholder_;
}

// The string lookup happens once per key. A miss is stored as null, so an unknown name is also
// answered from byName_ the next time.
SdlSprites::Entry* SdlSprites::Find(SpriteName name) {
  auto it = byName_.find(name.key());
  if (it != byName_.end()) return it->second;
  auto entry = entries_.find(name.str());
  Entry* found = entry == entries_.end() ? nullptr : &entry->second;
  byName_.emplace(name.key(), found);
  return found;
}

// The result may have no texture yet, so it serves for the pivot and the placeholder flag.
// lastUsed is left alone: asking does not keep a texture alive.
const SdlSprites::Sprite* SdlSprites::Info(SpriteName name) {
  if (name.empty()) return nullptr;
  Entry* entry = Find(name);
  if (!entry || entry->failed) return Placeholder(name.str());
  return &entry->sprite;
}

const SdlSprites::Sprite* SdlSprites::Get(SpriteName name, float drawWidth, float drawHeight,
                                          int quarterTurns, bool flipX) {
  if (name.empty()) return nullptr;
  Entry* entry = Find(name);
  if (!entry || entry->failed) return Placeholder(name.str());
  entry->lastUsed = frame_;
  // In C++ the remainder keeps the sign, so -1 stays -1; adding 4 and taking it again gives 3.
  quarterTurns = ((quarterTurns % 4) + 4) % 4;
  // Each turn and mirror has a texture of its own: one quarter turn with a mirror is 1 + 4 = 5,
  // kept in turned[4].
  const int variant = quarterTurns + (flipX ? 4 : 0);
  Sprite& s = variant == 0 ? entry->sprite : entry->turned[variant - 1];
  // The texture's size before it was turned.
  const bool swap = quarterTurns % 2 != 0;
  const int haveW = swap ? s.height : s.width, haveH = swap ? s.width : s.height;
  const bool full = drawWidth <= 0 || drawHeight <= 0;
  if (s.texture) {
    // A texture will do if it is at most half a pixel short of the draw or already as large as the
    // art, judged for each direction. With 150 there, 150.4 reuses it, while 151 decodes again if
    // the art is larger. One that is too large is kept.
    if (full ? (haveW >= entry->artWidth && haveH >= entry->artHeight)
             : (drawWidth <= haveW + 0.5f || haveW >= entry->artWidth) &&
                   (drawHeight <= haveH + 0.5f || haveH >= entry->artHeight)) {
      return &s;
    }
  }
  int w = 0, h = 0;  // 0: the art's own size
  if (!full && entry->artWidth > 0 && entry->artHeight > 0) {
    w = Grown(drawWidth, s.texture ? haveW : 0, entry->artWidth);
    h = Grown(drawHeight, s.texture ? haveH : 0, entry->artHeight);
  }
  if (!LoadTexture(*entry, s, w, h, quarterTurns, flipX)) return Placeholder(name.str());
  return &s;
}

// Loads just the upright variants, at the art's own size; turned ones wait for Get.
void SdlSprites::Preload() {
  for (auto& [name, entry] : entries_) {
    if (!entry.failed && !entry.sprite.texture) LoadTexture(entry, entry.sprite, 0, 0, 0, false);
  }
}

// The sizes were chosen for the old output, so Get decodes again at the new draw sizes. The
// entries stay, which keeps the pointers in byName_ valid.
void SdlSprites::OutputResized() {
  for (auto& [name, entry] : entries_) Drop(entry);
}

void SdlSprites::EndFrame() {
  ++frame_;
  // The sweep runs in one frame of 60, so a texture goes 601 to 660 frames after its last use.
  // lastUsed belongs to the entry: its upright and turned textures stay or go together.
  if (frame_ % 60 != 0) return;
  for (auto& [name, entry] : entries_) {
    if (frame_ - entry.lastUsed > kKeepFrames) Drop(entry);
  }
}

// Counts textures, not names: a sprite held both upright and mirrored adds two.
size_t SdlSprites::loadedCount() const {
  size_t n = 0;
  for (const auto& [name, entry] : entries_) {
    n += entry.sprite.texture ? 1 : 0;
    for (const Sprite& t : entry.turned) n += t.texture ? 1 : 0;
  }
  return n;
}

}  // namespace engine

namespace engine {
size_t SdlSprites::loadedBytes() const {
  size_t n = 0;
  for (const auto& [name, entry] : entries_) {
    // Four bytes per pixel, as in kFormat. Drop sets the size to zero, so a sprite without a
    // texture adds nothing.
    n += static_cast<size_t>(entry.sprite.width) * static_cast<size_t>(entry.sprite.height) * 4;
    for (const Sprite& t : entry.turned)
      n += static_cast<size_t>(t.width) * static_cast<size_t>(t.height) * 4;
  }
  return n;
}
}  // namespace engine
