// Level 500 uses every colour of the palette at once. Seen through simulations of the three kinds of
// colour blindness (Machado, Oliveira and Fernandes 2009, full severity, applied to linear RGB), every two
// of its colours must stay apart, and every colour must stand out from the dark floor of a cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Bottle.h"
#include "core/BottleFactory.h"
#include "core/ColorGenerator.h"
#include "core/ColorGeneratorOLD.h"
#include "core/DoorCloser.h"
#include "core/Element.h"
#include "engine/FoundVector.h"
#include "engine/Prefs.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/headless/HeadlessBackend.h"
#include "progression/LevelManager.h"
#include "scene/GameData.h"
#include "scene/HeadlessGame.h"
#include "tests/support/TestRuntime.h"

using namespace velmora;

namespace {

using Rgb = std::array<double, 3>;
using Matrix = std::array<Rgb, 3>;

struct Vision {
  const char* name;
  Matrix m;
};

const Vision kVisions[] = {
    {"normal", {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
    {"protanopia",
     {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia",
     {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia",
     {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

double Linear(double c) {
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// CIE L*a*b* (D65) of an sRGB colour as the given vision sees it.
Rgb LabSeen(const Rgb& srgb, const Matrix& m) {
  Rgb lin{Linear(srgb[0]), Linear(srgb[1]), Linear(srgb[2])};
  Rgb seen{};
  for (int i = 0; i < 3; ++i) {
    seen[i] = std::clamp(m[i][0] * lin[0] + m[i][1] * lin[1] + m[i][2] * lin[2], 0.0, 1.0);
  }
  const double x = (0.4124 * seen[0] + 0.3576 * seen[1] + 0.1805 * seen[2]) / 0.95047;
  const double y = 0.2126 * seen[0] + 0.7152 * seen[1] + 0.0722 * seen[2];
  const double z = (0.0193 * seen[0] + 0.1192 * seen[1] + 0.9505 * seen[2]) / 1.08883;
  auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

double DeltaE(const Rgb& a, const Rgb& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// The colours the game lays out on level 500, read from its board.
std::vector<engine::Color> Level500Colours() {
  engine::RuntimeScope launch(velmora::test::Options());
  auto backend = std::make_unique<engine::HeadlessBackend>();
  std::string error;
  std::vector<engine::Color> out;
  if (!SimStart([&] { backend->Step(1); }, error)) {
    ADD_FAILURE() << error;
    return out;
  }
  LevelManager::Instance()->LoadLevel(500);
  backend->Step(1);
  auto* factory = engine::SceneManager::Current()->FindObjectOfType<BottleFactory>();
  for (Bottle* b : factory->Bottles()) {
    for (Element* e : b->Elements()) {
      const engine::Color c = e->ElementColor();
      if (c == ColorGeneratorOLD::NullColor()) continue;
      bool seen = false;
      for (const engine::Color& o : out) seen = seen || o == c;
      if (!seen) out.push_back(c);
    }
  }
  engine::SceneManager::Clear();  // while the backend is still there
  return out;
}

TEST(PaletteVision, Level500ColoursStayApartForEveryKindOfColourVision) {
  const std::vector<engine::Color> colours = Level500Colours();
  std::vector<PaletteEntry> palette;
  std::string error;
  ASSERT_TRUE(LoadPalette(DataFile("palette.json"), palette, error)) << error;
  ASSERT_EQ(colours.size(), palette.size()) << "level 500 shows the whole palette";
  auto nameOf = [&](const engine::Color& c) {
    for (const PaletteEntry& p : palette) {
      if (p.color == c) return p.name;
    }
    return std::string("?");
  };
  const Rgb floor{0x2a / 255.0, 0x2d / 255.0, 0x36 / 255.0};  // the plain cell's floor
  for (const Vision& v : kVisions) {
    SCOPED_TRACE(v.name);
    // CIE76 differences: under about 10 two flat patches read as one colour at a glance.
    const double apart = std::string(v.name) == "normal" ? 28 : 15;
    std::vector<Rgb> lab;
    for (const engine::Color& c : colours) lab.push_back(LabSeen({c.r, c.g, c.b}, v.m));
    const Rgb floorLab = LabSeen(floor, v.m);
    for (size_t i = 0; i < lab.size(); ++i) {
      EXPECT_GE(DeltaE(lab[i], floorLab), 20) << nameOf(colours[i]) << " sinks into the cell floor";
      for (size_t j = i + 1; j < lab.size(); ++j) {
        EXPECT_GE(DeltaE(lab[i], lab[j]), apart)
            << nameOf(colours[i]) << " and " << nameOf(colours[j]) << " merge";
      }
    }
  }
}

}  // namespace
