// Labels the window cannot draw in a frame are cut to what it can: a name read from a server may be
// megabytes long, and laying it out whole would stall (or crash) the window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/Text.h"
#include "engine/sdl/SdlText.h"

namespace velmora::sdltest {
namespace {

// Long text is held to two limits: SdlText must return labels of bounded pixel size, and CutText
// must bound the bytes without splitting a UTF-8 character. The fixture's software renderer draws
// into a memory surface, so no window is needed, and each SdlText lives inside a test body, ending
// before TearDown destroys the renderer it uses.
class TextLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(0), 0);
    target_ = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = SDL_CreateSoftwareRenderer(target_);
    ASSERT_NE(renderer_, nullptr);
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, hence the null checks; the renderer goes before the
    // surface it draws into.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (target_) SDL_FreeSurface(target_);
    SDL_Quit();
  }
  SDL_Surface* target_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

TEST_F(TextLimits, HugeTextsAreCutToALabelOfAtMostAFewThousandPixels) {
  engine::SdlText text(renderer_, std::string(VELMORA_ASSETS_DIR) + "/fonts/DejaVuSans-Bold.ttf");
  struct Case {
    std::string what;
    std::string text;
    int size;
    int wrap;
  };
  std::string words;
  while (words.size() < 20000) words += "word ";
  const Case cases[] = {
      {"20 MB name, wrapped", "1. " + std::string(20u << 20, 'n') + "   best level 3", 46, 940},
      {"20 MB name, one line", std::string(20u << 20, 'n'), 46, 0},
      {"20,000 characters of words, wrapped narrow", words, 46, 100},
      {"newlines only between letters",
       [] {
         std::string s;
         for (int i = 0; i < 1000; ++i) s += "a\n";
         return s;
       }(),
       46, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const engine::SdlText::Label* label = text.Get(c.text, c.size, c.wrap, 0);
    ASSERT_NE(label, nullptr);
    // At size 46 the bound is 4096 + 92 = 4188 pixels.
    EXPECT_LE(label->width, 4096 + 2 * c.size);
    EXPECT_LE(label->height, 4096 + 2 * c.size);
  }
  // A text that fits is drawn whole, as before.
  const engine::SdlText::Label* small = text.Get("sam", 46, 0, 0);
  ASSERT_NE(small, nullptr);
  EXPECT_LT(small->width, 200);
}

TEST(TextCut, CutsAtACharacterBoundaryAndMarksTheCut) {
  EXPECT_EQ(engine::CutText("short"), "short");
  const std::string cut = engine::CutText(std::string(5000, 'x'));
  // One-byte characters let the cut fill the limit exactly, with the three-byte ellipsis included.
  EXPECT_EQ(cut.size(), engine::kMaxDrawnTextBytes);
  EXPECT_EQ(cut.substr(cut.size() - 3), "\xE2\x80\xA6");
  std::string accents;
  for (int i = 0; i < 3000; ++i) accents += "\xC3\xA9";
  const std::string accentCut = engine::CutText(accents);
  // Two-byte characters may not fill the limit exactly, so a shorter result is allowed; the last
  // five bytes must be one whole character and the ellipsis.
  EXPECT_LE(accentCut.size(), engine::kMaxDrawnTextBytes);
  EXPECT_EQ(accentCut.substr(accentCut.size() - 5), "\xC3\xA9\xE2\x80\xA6") << "no character split";
}

}  // namespace
}  // namespace velmora::sdltest
