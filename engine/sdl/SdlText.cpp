#include "engine/sdl/SdlText.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Text.h"

namespace engine {

namespace {
constexpr int kMinPixelSize = 4;
constexpr int kMaxPixelSize = 400;
constexpr int kKeepFrames = 180;
constexpr double kMaxLabelPixels = 4096;  // either side: taller or wider than any screen, within textures  //
                                          // a label unused for three seconds is rebuilt if it comes back
}  // namespace

SdlText::SdlText(SDL_Renderer* renderer, std::string fontFile)
    : renderer_(renderer), fontFile_(std::move(fontFile)) {
  // TTF_Init counts its callers, so every SdlText can start and stop it.
  if (TTF_Init() != 0) {
    Debug::LogError(std::string("Text: SDL_ttf cannot start: ") + TTF_GetError());
    fontFailed_ = true;
  } else {
    started_ = true;
  }
}

SdlText::~SdlText() {
  for (auto& [key, entry] : labels_) SDL_DestroyTexture(entry.label.texture);
  for (auto& [size, font] : fonts_) TTF_CloseFont(font);
  if (started_) TTF_Quit();
}

TTF_Font* SdlText::Font(int pixelSize) {
  auto it = fonts_.find(pixelSize);
  if (it != fonts_.end()) return it->second;
  if (fontFailed_) return nullptr;
  TTF_Font* font = TTF_OpenFont(fontFile_.c_str(), pixelSize);
  if (!font) {
    Debug::LogError("Text: cannot open the font " + fontFile_ + ": " + TTF_GetError() +
                    "; labels are not drawn");
    fontFailed_ = true;
    return nullptr;
  }
  fonts_[pixelSize] = font;
  return font;
}

const SdlText::Label* SdlText::Get(const std::string& text, int pixelSize, int wrapWidth, int align) {
  if (text.empty()) return nullptr;
  // Whatever the caller hands in, no frame lays out more than a screen's worth.
  if (text.size() > kMaxDrawnTextBytes) return Get(CutText(text), pixelSize, wrapWidth, align);
  if (pixelSize < kMinPixelSize) pixelSize = kMinPixelSize;
  if (pixelSize > kMaxPixelSize) pixelSize = kMaxPixelSize;
  if (wrapWidth < 0) wrapWidth = 0;
  if (wrapWidth == 0) align = 0;  // one line: nothing to align inside the label
  auto it = labels_.find(std::forward_as_tuple(text, pixelSize, wrapWidth, align));
  if (it != labels_.end()) {
    it->second.lastUsed = frame_;
    return &it->second.label;
  }
  TTF_Font* font = Font(pixelSize);
  if (!font) return nullptr;
  const SDL_Color white{255, 255, 255, 255};
  TTF_SetFontWrappedAlign(font, align == 2   ? TTF_WRAPPED_ALIGN_RIGHT
                                : align == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                             : TTF_WRAPPED_ALIGN_LEFT);
  // A label larger than any texture (a long line, or many wrapped lines) is cut to what fits: measured
  // first as one line, which costs far less than rendering it, and cut again if the wrapped lines still
  // come out taller.
  std::string shown = text;
  int lineWidth = 0;
  if (TTF_SizeUTF8(font, text.c_str(), &lineWidth, nullptr) == 0 && lineWidth > 0) {
    const double lines = wrapWidth > 0 ? std::ceil(static_cast<double>(lineWidth) / wrapWidth) +
                                             static_cast<double>(std::count(text.begin(), text.end(), '\n'))
                                       : 1.0;
    const double share =
        std::min(kMaxLabelPixels / std::max(lines * TTF_FontLineSkip(font), 1.0),
                 kMaxLabelPixels / std::max<double>(wrapWidth > 0 ? wrapWidth : lineWidth, 1.0));
    if (share < 1.0) shown = CutText(text, static_cast<size_t>(static_cast<double>(text.size()) * share));
  }
  SDL_Surface* s = nullptr;
  for (int attempt = 0; attempt < 4; ++attempt) {
    s = wrapWidth > 0
            ? TTF_RenderUTF8_Blended_Wrapped(font, shown.c_str(), white, static_cast<Uint32>(wrapWidth))
            : TTF_RenderUTF8_Blended(font, shown.c_str(), white);
    if (!s || (s->h <= kMaxLabelPixels && s->w <= kMaxLabelPixels) || shown.size() < 8) break;
    const double share = std::min(kMaxLabelPixels / s->h, kMaxLabelPixels / s->w) * 0.95;
    SDL_FreeSurface(s);
    s = nullptr;
    shown = CutText(shown, static_cast<size_t>(static_cast<double>(shown.size()) * share));
  }
  if (!s) return nullptr;  // e.g. text of only a newline
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
  Entry entry;
  entry.label = {t, s->w, s->h};
  entry.lastUsed = frame_;
  SDL_FreeSurface(s);
  if (!t) return nullptr;
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return &(labels_[Key{text, pixelSize, wrapWidth, align}] = entry).label;
}

void SdlText::EndFrame() {
  ++frame_;
  if (frame_ % 60 != 0) return;
  for (auto it = labels_.begin(); it != labels_.end();) {
    if (frame_ - it->second.lastUsed > kKeepFrames) {
      SDL_DestroyTexture(it->second.label.texture);
      it = labels_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
