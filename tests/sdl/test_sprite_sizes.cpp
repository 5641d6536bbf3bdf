// Sprites are decoded at the size they are drawn: grown (never past the art) when drawn larger, made
// again after the output changes size, freed when not drawn for a while; opaque art is known as such.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/SpriteName.h"
#include "engine/sdl/SdlSprites.h"

namespace velmora::sdltest {
namespace {

class SpriteSizes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(0), 0);
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-sprites-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    Write("solid.png", 255);
    Write("glass.png", 128);
    std::ofstream(folder_ / "manifest.json") << R"({"sprites": {
        "solid": {"file": "solid.png", "width": 64, "height": 32},
        "glass": {"file": "glass.png", "width": 64, "height": 32}}})";
    target_ = SDL_CreateRGBSurfaceWithFormat(0, 100, 100, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = SDL_CreateSoftwareRenderer(target_);
    ASSERT_NE(renderer_, nullptr);
  }
  void TearDown() override {
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (target_) SDL_FreeSurface(target_);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    SDL_Quit();
  }
  void Write(const std::string& file, Uint8 alpha) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 200, 40, 40, alpha));
    IMG_SavePNG(s, (folder_ / file).string().c_str());
    SDL_FreeSurface(s);
  }
  std::filesystem::path folder_;
  SDL_Surface* target_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

TEST_F(SpriteSizes, ArtIsDecodedAtTheDrawnSizeGrownOnDemandAndMadeAgainAfterAResize) {
  engine::SdlSprites sprites(renderer_);
  ASSERT_TRUE(sprites.Load(folder_.string()));
  const engine::SpriteName solid = engine::SpriteName::Of("solid");
  struct Step {
    float w, h;
    int wantW, wantH;
  };
  const Step steps[] = {
      {16, 8, 16, 8},      // made at the drawn size
      {15.5f, 8, 16, 8},   // a hair smaller: the same texture
      {20, 10, 24, 12},    // larger: grown by half at least, so a growing sprite is not decoded every frame
      {200, 100, 64, 32},  // never past the art's own size
      {10, 5, 64, 32},     // smaller again: kept
  };
  for (const Step& s : steps) {
    const engine::SdlSprites::Sprite* sprite = sprites.Get(solid, s.w, s.h);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->texture, nullptr);
    EXPECT_EQ(sprite->width, s.wantW) << s.w << " x " << s.h;
    EXPECT_EQ(sprite->height, s.wantH) << s.w << " x " << s.h;
    EXPECT_TRUE(sprite->opaque);
  }
  EXPECT_FALSE(sprites.Get(engine::SpriteName::Of("glass"), 16, 8)->opaque);
  EXPECT_EQ(sprites.loadedCount(), 2u);

  sprites.OutputResized();
  EXPECT_EQ(sprites.loadedCount(), 0u);
  EXPECT_EQ(sprites.Get(solid, 10, 5)->width, 10);

  // Not drawn for ten seconds of frames: freed, and made again when it comes back.
  for (int i = 0; i < 700; ++i) sprites.EndFrame();
  EXPECT_EQ(sprites.loadedCount(), 0u);
  EXPECT_EQ(sprites.Get(solid, 10, 5)->width, 10);
}

}  // namespace
}  // namespace velmora::sdltest
