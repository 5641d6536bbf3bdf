#pragma once
// An RGBA picture read from a PNG, with the colour measures the window tests compare by.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora::sdltest {

struct Rgb {
  float r = 0, g = 0, b = 0;  // 0..1
};

struct Hsv {
  float h = 0;  // degrees
  float s = 0;
  float v = 0;
};

inline Hsv ToHsv(Rgb c) {
  const float mx = std::fmax(c.r, std::fmax(c.g, c.b));
  const float mn = std::fmin(c.r, std::fmin(c.g, c.b));
  const float d = mx - mn;
  Hsv out;
  out.v = mx;
  out.s = mx > 0 ? d / mx : 0;
  if (d <= 0) return out;
  if (mx == c.r) {
    out.h = 60 * std::fmod((c.g - c.b) / d + 6, 6.0f);
  } else if (mx == c.g) {
    out.h = 60 * ((c.b - c.r) / d + 2);
  } else {
    out.h = 60 * ((c.r - c.g) / d + 4);
  }
  return out;
}

inline float HueDistance(float a, float b) {
  const float d = std::fabs(a - b);
  return d > 180 ? 360 - d : d;
}

// Whether a pixel can be clothes of this colour: the clothes are near-white art multiplied by the colour,
// so their shading darkens the colour but keeps its hue (or, for greys, its lack of one).
inline bool LooksLike(Rgb pixel, Rgb colour) {
  const Hsv p = ToHsv(pixel), c = ToHsv(colour);
  if (c.s >= 0.3f) return p.s >= 0.25f && HueDistance(p.h, c.h) <= 22 && p.v >= c.v * 0.35f;
  return p.s <= 0.25f && p.v <= c.v * 1.08f + 0.04f && p.v >= c.v * 0.4f;
}

class Picture {
 public:
  bool Load(const std::string& file) {
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded) return false;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!s) return false;
    width = s->w;
    height = s->h;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
      const auto* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
      std::copy(row, row + width * 4, rgba.begin() + static_cast<ptrdiff_t>(y) * width * 4);
    }
    SDL_FreeSurface(s);
    return true;
  }

  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  Rgb At(int x, int y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
  }

  // Mean absolute difference per colour channel, in 0..255; -1 when the sizes differ.
  double MeanDifference(const Picture& other) const {
    if (other.width != width || other.height != height || rgba.empty()) return -1;
    double sum = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
      for (size_t c = 0; c < 3; ++c) sum += std::abs(int(rgba[i + c]) - int(other.rgba[i + c]));
    }
    return sum / (static_cast<double>(rgba.size()) / 4 * 3);
  }

  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

}  // namespace velmora::sdltest
