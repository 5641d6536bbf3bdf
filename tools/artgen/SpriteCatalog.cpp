/*
 * Builds the list of sprites to generate without drawing any of them. Each entry pairs a name,
 * pixel size and pivot with a callback that paints a canvas. main.cpp later calls it with a canvas
 * of exactly that size, possibly on a worker thread, after this function has returned, so
 * callbacks must own what they capture. Names become both PNG file names and manifest keys, so two
 * entries with the same name would overwrite each other's image.
 */
#include "SpriteCatalog.h"

#include "CellArt.h"
#include "EffectArt.h"
#include "IconArt.h"
#include "PrisonerArt.h"
#include "ScreenArt.h"
#include "Style.h"
#include "SymbolArt.h"
#include "UiArt.h"

namespace artgen {

namespace {
constexpr Rgba kPreviewUniform{0.96f, 0.56f, 0.18f, 1};
}  // namespace

std::vector<SpriteDef> AllSprites() {
  std::vector<SpriteDef> out;
  // The pivot is a fraction of the sprite's size; the default is its middle, so only off-centre
  // sprites pass one.
  auto add = [&out](std::string name, int w, int h, std::function<void(Canvas&)> draw,
                    Vec2 pivot = {0.5f, 0.5f}) {
    out.push_back({std::move(name), w, h, pivot, std::move(draw)});
  };
  const int pw = kPrisonerWidth, ph = kPrisonerHeight;
  for (int r = 0; r < kRaceCount; ++r) {
    for (Gender g : {Gender::Male, Gender::Female}) {
      std::string stem = "prisoner_" + std::to_string(r) + (g == Gender::Male ? "_m" : "_f");
      // Race and gender are captured by value because the loop variables are gone when the
      // callback runs.
      add(stem + "_body", pw, ph, [r, g](Canvas& c) { DrawPrisonerBody(c, r, g); });
      add(stem + "_clothes", pw, ph, [r, g](Canvas& c) { DrawPrisonerClothes(c, r, g); });
    }
  }
  // The shop's race cards: each look dressed in one fixed uniform colour.
  for (int r = 0; r < kRaceCount; ++r) {
    for (Gender g : {Gender::Male, Gender::Female}) {
      std::string name = "preview_" + std::to_string(r) + (g == Gender::Male ? "_m" : "_f");
      add(name, pw, ph, [r, g](Canvas& c) { DrawPrisoner(c, r, g, kPreviewUniform); });
    }
  }
  add("prisoner_cover_body", pw, ph, DrawCoverBody);
  add("prisoner_cover_clothes", pw, ph, DrawCoverClothes);
  for (int r = 0; r < kRaceCount; ++r) {
    add("cell_" + std::to_string(r), kCellWidth, kCellHeight, [r](Canvas& c) { DrawCell(c, r); },
        {0.5f, kCellPivotY});
    // Pivot x of 0 puts the door's origin on its left edge, halfway up.
    add("door_" + std::to_string(r), kDoorWidth, kDoorHeight, [r](Canvas& c) { DrawDoor(c, r); },
        {0.0f, 0.5f});
    add("gate_" + std::to_string(r), kGateSize, kGateSize, [r](Canvas& c) { DrawGate(c, r); });
    add("background_" + std::to_string(r), kScreenWidth, kScreenHeight,
        [r](Canvas& c) { DrawBackground(c, r); });
  }
  for (int i = 0; i < kSymbolCount; ++i) {
    add("symbol_" + std::to_string(i), kSymbolSize, kSymbolSize, [i](Canvas& c) { DrawSymbol(c, i); });
  }
  add("symbol_hidden", kSymbolSize, kSymbolSize, DrawHiddenMark);
  add("cell_glow", kCellGlowWidth, kCellGlowHeight, DrawCellGlow);
  add("vfx_hammer", kHammerSize, kHammerSize, DrawHammer);
  add("vfx_burst", kBurstSize, kBurstSize, DrawBurst);
  int iconCount = 0;
  // IconNames sets iconCount through its argument, so it must run before the loop reads the count.
  const char* const* icons = IconNames(iconCount);
  for (int i = 0; i < iconCount; ++i) {
    std::string name = icons[i];
    add("icon_" + name, kIconSize, kIconSize, [name](Canvas& c) { DrawIcon(c, name); });
  }
  // These sizes must match the fixed pixel coordinates in the UiArt.cpp drawing functions.
  add("ui_button", 512, 160, DrawButton);
  add("ui_button_round", 256, 256, DrawRoundButton);
  add("ui_panel", 800, 900, DrawPanel);
  add("ui_bar_bg", 600, 60, DrawBarBackground);
  add("ui_bar_fill", 600, 60, DrawBarFill);
  add("ui_level_cell", 200, 200, DrawLevelCell);
  add("ui_hud_bar", 1080, 220, DrawHudBar);
  add("ui_white", 16, 16, DrawWhite);
  add("splash", kScreenWidth, kScreenHeight, DrawSplash);
  return out;
}

}  // namespace artgen
