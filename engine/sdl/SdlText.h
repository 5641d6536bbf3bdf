#pragma once
// Labels through SDL2_ttf. Strings are rendered once in white per pixel size and wrap width, and tinted at
// draw time, so a label that only changes colour costs nothing new. Textures not drawn for a while go.
#include <map>
#include <string>
#include <tuple>

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

class SdlText {
 public:
  struct Label {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
  };

  SdlText(SDL_Renderer* renderer, std::string fontFile);
  ~SdlText();
  SdlText(const SdlText&) = delete;
  SdlText& operator=(const SdlText&) = delete;

  // pixelSize: the font size in output pixels; wrapWidth 0: one line; align lines 0 left, 1 centre, 2 right.
  // Null when the text is empty or the font cannot be had (logged once).
  const Label* Get(const std::string& text, int pixelSize, int wrapWidth, int align = 1);
  // Once a frame: forgets labels unused for a few seconds.
  void EndFrame();
  size_t cachedCount() const { return labels_.size(); }

 private:
  struct Entry {
    Label label;
    int lastUsed = 0;
  };
  using Key = std::tuple<std::string, int, int, int>;

  TTF_Font* Font(int pixelSize);

  SDL_Renderer* renderer_;
  std::string fontFile_;
  bool fontFailed_ = false;
  bool started_ = false;
  std::map<int, TTF_Font*> fonts_;
  std::map<Key, Entry, std::less<>> labels_;  // looked up without copying the text
  int frame_ = 0;
};

}  // namespace engine
