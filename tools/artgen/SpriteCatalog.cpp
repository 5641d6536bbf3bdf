#include "SpriteCatalog.h"

#include "PrisonerArt.h"
#include "Style.h"

namespace artgen {

std::vector<SpriteDef> AllSprites() {
  std::vector<SpriteDef> out;
  auto add = [&out](std::string name, int w, int h, std::function<void(Canvas&)> draw, Vec2 pivot = {0.5f, 0.5f}) {
    out.push_back({std::move(name), w, h, pivot, std::move(draw)});
  };
  const int pw = kPrisonerWidth, ph = kPrisonerHeight;
  for (int r = 0; r < kRaceCount; ++r) {
    for (Gender g : {Gender::Male, Gender::Female}) {
      std::string stem = "prisoner_" + std::to_string(r) + (g == Gender::Male ? "_m" : "_f");
      add(stem + "_body", pw, ph, [r, g](Canvas& c) { DrawPrisonerBody(c, r, g); });
      add(stem + "_clothes", pw, ph, [r, g](Canvas& c) { DrawPrisonerClothes(c, r, g); });
    }
  }
  add("prisoner_cover_body", pw, ph, DrawCoverBody);
  add("prisoner_cover_clothes", pw, ph, DrawCoverClothes);
  return out;
}

}  // namespace artgen
