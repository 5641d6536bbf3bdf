// The build-time art and sound generators: what they write is what the game's data refers to.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scene/GameData.h"

namespace fs = std::filesystem;

namespace {

// The shell takes everything between single quotes literally, so spaces and dollar signs in a path
// survive. The string must not hold a single quote itself, because nothing here escapes one.
std::string Quote(const std::string& s) {
  std::string q(1, '\'');
  q += s;
  q += '\'';
  return q;
}

// The arguments are pasted into the shell command as they come, so callers quote each path
// themselves, and an empty string runs the tool with no argument at all. The result is the exit
// code, or -1 when the command did not exit normally, so comparing with 0 also catches that case.
int RunTool(const std::string& tool, const std::string& args) {
  std::string cmd = Quote(tool);
  cmd += ' ';
  cmd += args;
  cmd += " > /dev/null 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The process id keeps test processes that run at the same time apart, and the removal clears
// whatever an earlier process with the same id left behind. Within one process each tag must
// belong to one use, since a second call with the same tag empties the first directory.
fs::path FreshDir(const std::string& tag) {
  fs::path dir = fs::temp_directory_path() / ("velmora_" + tag + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// One run of a tool per test process, shared by the tests that only read its output.
const fs::path& Output(const std::string& tool, const std::string& tag) {
  // The single static instance is destroyed when the test process exits normally, and that is when
  // the shared directories are deleted. Deleting them at the end of a test would pull the files
  // away from the tests that follow.
  struct Runs {
    std::map<std::string, fs::path> dirs;
    ~Runs() {
      for (const auto& [tag, dir] : dirs) fs::remove_all(dir);
    }
  };
  static Runs runs;
  // The lookup goes by tag alone, so one tag must stand for one tool. References handed out
  // earlier stay valid when another tag is added, because a std::map does not move its elements.
  auto it = runs.dirs.find(tag);
  if (it == runs.dirs.end()) {
    fs::path dir = FreshDir(tag);
    // ASSERT_EQ cannot be used in a function that returns a value, so a failed run is recorded and
    // the directory is cached anyway. The tool is not run again; later tests then fail on the
    // files they cannot find.
    EXPECT_EQ(RunTool(tool, Quote(dir.string())), 0) << tool;
    it = runs.dirs.emplace(tag, dir).first;
  }
  return it->second;
}

// The first test to ask pays for the run. The directory is shared afterwards, so tests must not
// change anything in it.
const fs::path& Art() {
  return Output(VELMORA_ARTGEN_PATH, "art");
}
const fs::path& Sound() {
  return Output(VELMORA_SOUNDGEN_PATH, "sound");
}

// A file that cannot be opened reads as an empty string, so callers notice it through a failed
// parse, size check or comparison and not through an error here.
std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pixels are packed rows of four bytes, top row first, in the order red, green, blue, alpha.
// Callers check ok before reading pixels, because after a failed open the buffer is empty.
struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  bool ok = false;
  // There is no bounds check. In an image 96 pixels wide, (2, 1) is pixel 98 and starts at byte
  // 392.
  const uint8_t* At(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

Image LoadPng(const fs::path& p) {
  Image img;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, p.c_str())) return img;
  // The format is set after the header is read, since that step fills in the file's own format. It
  // has to come before PNG_IMAGE_SIZE, which works out the buffer size from it: four bytes per
  // pixel here.
  png.format = PNG_FORMAT_RGBA;
  img.rgba.resize(PNG_IMAGE_SIZE(png));
  // A row stride of 0 means rows without padding, which is the layout At() counts on.
  img.ok = png_image_finish_read(&png, nullptr, img.rgba.data(), 0, nullptr) != 0;
  img.width = static_cast<int>(png.width);
  img.height = static_cast<int>(png.height);
  png_image_free(&png);
  return img;
}

Image Sprite(const std::string& name) {
  return LoadPng(Art() / "sprites" / (name + ".png"));
}

std::vector<std::string> PrisonerStems() {
  std::vector<std::string> out;
  for (int r = 0; r < 5; ++r)
    for (const char* g : {"m", "f"}) out.push_back("prisoner_" + std::to_string(r) + "_" + g);
  return out;
}

// Every sprite the game's data may name, with its size in pixels (0 = a world sprite checked in units).
struct Expected {
  std::string name;
  int width, height;     // exact pixel size, for screen images
  float unitsW, unitsH;  // approximate size in world units, for world sprites
};

// The manifest test also compares the number of entries, so a sprite added to or dropped from the
// generator needs the same change here.
std::vector<Expected> ExpectedSprites() {
  std::vector<Expected> out;
  for (const std::string& stem : PrisonerStems()) {
    out.push_back({stem + "_body", 0, 0, 2.6f, 3.4f});
    out.push_back({stem + "_clothes", 0, 0, 2.6f, 3.4f});
  }
  for (const std::string& stem : PrisonerStems()) {
    // Cutting off "prisoner" keeps the rest of the stem, so "prisoner_3_f" becomes "preview_3_f".
    out.push_back({"preview" + stem.substr(std::string("prisoner").size()), 0, 0, 2.6f, 3.4f});
  }
  out.push_back({"prisoner_cover_body", 0, 0, 2.6f, 3.4f});
  out.push_back({"prisoner_cover_clothes", 0, 0, 2.6f, 3.4f});
  for (int r = 0; r < 5; ++r) {
    std::string i = std::to_string(r);
    out.push_back({"cell_" + i, 0, 0, 5.2f, 17.5f});
    out.push_back({"door_" + i, 0, 0, 5.2f, 1.2f});
    out.push_back({"gate_" + i, 0, 0, 5, 5});
    out.push_back({"background_" + i, 1080, 1920, 0, 0});
  }
  out.push_back({"cell_glow", 198, 592, 0, 0});
  for (int s = 0; s < 16; ++s) out.push_back({"symbol_" + std::to_string(s), 96, 96, 0, 0});
  out.push_back({"symbol_hidden", 96, 96, 0, 0});
  out.push_back({"vfx_hammer", 0, 0, 3, 3});
  out.push_back({"vfx_burst", 0, 0, 6, 6});
  for (const char* icon :
       {"undo", "extra_cell", "ad", "coin", "menu", "shop", "gift", "restart", "sound_on", "sound_off",
        "vibrate_on", "vibrate_off", "close", "lock", "prison", "star", "pointer"}) {
    out.push_back({std::string("icon_") + icon, 256, 256, 0, 0});
  }
  out.push_back({"ui_button", 512, 160, 0, 0});
  out.push_back({"ui_button_round", 256, 256, 0, 0});
  out.push_back({"ui_panel", 800, 900, 0, 0});
  out.push_back({"ui_bar_bg", 600, 60, 0, 0});
  out.push_back({"ui_bar_fill", 600, 60, 0, 0});
  out.push_back({"ui_level_cell", 200, 200, 0, 0});
  out.push_back({"ui_hud_bar", 1080, 220, 0, 0});
  out.push_back({"ui_white", 16, 16, 0, 0});
  out.push_back({"splash", 1080, 1920, 0, 0});
  return out;
}

float Alpha(const Image& img, int x, int y) {
  return img.At(x, y)[3] / 255.0f;
}

}  // namespace

TEST(ArtGen, ManifestListsEverySpriteAsADecodablePngOfItsSize) {
  // With exceptions switched off, bad JSON gives a discarded value. A missing manifest takes the
  // same path, since it reads as empty text.
  nlohmann::json manifest = nlohmann::json::parse(Slurp(Art() / "sprites" / "manifest.json"), nullptr, false);
  ASSERT_FALSE(manifest.is_discarded()) << "manifest.json does not parse";
  const float ppu = manifest.value("pixelsPerUnit", 0.0f);
  ASSERT_EQ(ppu, 64.0f);
  const nlohmann::json& sprites = manifest["sprites"];
  for (const Expected& e : ExpectedSprites()) {
    SCOPED_TRACE(e.name);
    ASSERT_TRUE(sprites.contains(e.name));
    const nlohmann::json& entry = sprites[e.name];
    int w = entry.value("width", 0), h = entry.value("height", 0);
    // Screen images must match to the pixel, while world sprites may be 5% off. A width of 2.6
    // units is 166.4 pixels at 64 per unit, so 159 to 174 pixels pass.
    if (e.width > 0) {
      EXPECT_EQ(w, e.width);
      EXPECT_EQ(h, e.height);
    } else {
      EXPECT_NEAR(w / ppu, e.unitsW, e.unitsW * 0.05f);
      EXPECT_NEAR(h / ppu, e.unitsH, e.unitsH * 0.05f);
    }
    std::vector<float> pivot = entry.value("pivot", std::vector<float>{});
    // The door swings about its hinge at the left end; a cell stands on a point 3 units up from its
    // closed end, so it reaches in toward the middle of the board; everything else turns about its centre.
    std::vector<float> expectedPivot = e.name.rfind("door_", 0) == 0 ? std::vector<float>{0, 0.5f}
                                       : e.name.rfind("cell_", 0) == 0 && e.name != "cell_glow"
                                           ? std::vector<float>{0.5f, 3.0f / 17.5f}
                                           : std::vector<float>{0.5f, 0.5f};
    // A missing pivot comes back as an empty list, so the size is asserted before the two elements
    // are read.
    ASSERT_EQ(pivot.size(), 2u);
    EXPECT_NEAR(pivot[0], expectedPivot[0], 1e-4f);
    EXPECT_NEAR(pivot[1], expectedPivot[1], 1e-4f);
    Image img = LoadPng(Art() / "sprites" / entry.value("file", std::string()));
    ASSERT_TRUE(img.ok) << "does not decode";
    EXPECT_EQ(img.width, w);
    EXPECT_EQ(img.height, h);
  }
  // The loop has shown that each expected name is present, so equal counts leave no room for extra
  // ones.
  EXPECT_EQ(sprites.size(), ExpectedSprites().size()) << "manifest names sprites nobody expects";
}

TEST(ArtGen, PrisonerLayersLineUpAndClothesTakeATint) {
  Image cover = Sprite("prisoner_cover_body");
  for (const std::string& stem : PrisonerStems()) {
    SCOPED_TRACE(stem);
    Image body = Sprite(stem + "_body"), clothes = Sprite(stem + "_clothes");
    ASSERT_TRUE(body.ok && clothes.ok);
    ASSERT_EQ(body.width, clothes.width);
    ASSERT_EQ(body.height, clothes.height);
    // The cover test reads cover and prisoner at the same coordinates, which needs both to have
    // the same size.
    EXPECT_EQ(cover.width, body.width);
    EXPECT_EQ(cover.height, body.height);
    // Multiplying by the slot's colour only works on near-white, unsaturated cloth...
    double saturation = 0, value = 0;
    long cloth = 0, shown = 0;
    for (int y = 0; y < clothes.height; ++y) {
      for (int x = 0; x < clothes.width; ++x) {
        const uint8_t* p = clothes.At(x, y);
        // Pixels less than about half opaque are soft edges and would blur the averages.
        if (p[3] < 128) continue;
        int mx = std::max({p[0], p[1], p[2]}), mn = std::min({p[0], p[1], p[2]});
        // This is HSV saturation, the spread of the channels over the largest one. Cloth of (240,
        // 235, 230) gives 10 / 240, about 0.042, which is under the 0.05 limit. Pure black counts
        // as 0 to avoid dividing by zero.
        saturation += mx > 0 ? static_cast<double>(mx - mn) / mx : 0;
        value += mx / 255.0;
        ++cloth;
        if (Alpha(body, x, y) < 0.5f) ++shown;
      }
    }
    // Asserting this first also keeps the averages below from dividing by zero.
    ASSERT_GT(cloth, clothes.width * clothes.height / 8) << "hardly any cloth";
    EXPECT_LT(saturation / cloth, 0.05);
    EXPECT_GT(value / cloth, 0.75);
    // ... and the body, drawn on top, must leave it in view (the head and hands cover some by design).
    EXPECT_GT(static_cast<double>(shown) / cloth, 0.45);
  }
}

TEST(ArtGen, CoverHidesEveryPrisonerCompletely) {
  Image coverBody = Sprite("prisoner_cover_body"), coverClothes = Sprite("prisoner_cover_clothes");
  ASSERT_TRUE(coverBody.ok && coverClothes.ok);
  for (const std::string& stem : PrisonerStems()) {
    SCOPED_TRACE(stem);
    Image body = Sprite(stem + "_body"), clothes = Sprite(stem + "_clothes");
    ASSERT_TRUE(body.ok && clothes.ok);
    int peeking = 0;
    for (int y = 0; y < body.height; ++y) {
      for (int x = 0; x < body.width; ++x) {
        // Each layer lets through 1 minus its alpha, and the product is what passes both. Two
        // layers of 0.5 therefore cover 0.75, whichever is on top.
        float prisoner = 1 - (1 - Alpha(body, x, y)) * (1 - Alpha(clothes, x, y));
        float cover = 1 - (1 - Alpha(coverBody, x, y)) * (1 - Alpha(coverClothes, x, y));
        // The test is one-sided: the cover may reach beyond the prisoner, and a shortfall of up to
        // 0.1 is allowed for soft edges.
        if (prisoner - cover > 0.1f) ++peeking;
      }
    }
    EXPECT_EQ(peeking, 0) << "pixels of a hidden prisoner show round the cover";
  }
}

TEST(ArtGen, SameBytesOnEveryRun) {
  fs::path again = FreshDir("art_again");
  ASSERT_EQ(RunTool(VELMORA_ARTGEN_PATH, Quote(again.string())), 0);
  int files = 0;
  // The walk takes in the manifest as well as the images. A file missing from the second run reads
  // as empty and so differs from its counterpart.
  for (const auto& f : fs::directory_iterator(Art() / "sprites")) {
    SCOPED_TRACE(f.path().filename().string());
    EXPECT_EQ(Slurp(f.path()), Slurp(again / "sprites" / f.path().filename()));
    ++files;
  }
  // Without this, an empty directory would pass with nothing compared.
  EXPECT_GT(files, 1);
  fs::remove_all(again);
}

TEST(AssetTools, BadOutputDirectoryFailsWithoutWriting) {
  fs::path dir = FreshDir("bad_out");
  // Nothing can be created beneath a plain file, whatever rights the test runs with, so this path
  // fails reliably. The last check shows that the file itself was left alone.
  fs::path file = dir / "not_a_dir";
  std::ofstream(file) << "x";
  for (const char* tool : {VELMORA_ARTGEN_PATH, VELMORA_SOUNDGEN_PATH}) {
    SCOPED_TRACE(tool);
    EXPECT_NE(RunTool(tool, ""), 0) << "no argument";
    EXPECT_NE(RunTool(tool, Quote(file.string())), 0) << "output under a plain file";
  }
  EXPECT_EQ(Slurp(file), "x");
  fs::remove_all(dir);
}

namespace {

struct Wav {
  bool ok = false;
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  std::vector<int16_t> samples;
};

// Reads a little-endian number of up to four bytes; the caller makes sure they lie inside the
// string. Bytes 68, 172, 0, 0 give 68 + 172 * 256 = 44100. The cast to uint8_t stops a byte above
// 127 from being sign-extended over the higher bits.
uint32_t LE(const std::string& s, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
  return v;
}

// Walks the RIFF chunks in file order and skips kinds it does not know. ok turns true once a data
// chunk has been read, so a file without one is reported as bad.
Wav LoadWav(const fs::path& p) {
  Wav w;
  std::string s = Slurp(p);
  // 44 bytes is the smallest plain PCM file: a 12-byte RIFF header, a 24-byte format chunk and an
  // 8-byte data header.
  if (s.size() < 44 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) return w;
  // The RIFF size leaves out its own field and the tag before it, hence the 8. A truncated file
  // fails here.
  if (LE(s, 4, 4) != s.size() - 8) return w;
  size_t at = 12;
  while (at + 8 <= s.size()) {
    std::string id = s.substr(at, 4);
    uint32_t size = LE(s, at + 4, 4);
    // A chunk that claims more bytes than the file holds ends the walk, which keeps the sample
    // loop below inside the string.
    if (at + 8 + size > s.size()) return w;
    if (id == "fmt ") {
      w.format = static_cast<uint16_t>(LE(s, at + 8, 2));
      w.channels = static_cast<uint16_t>(LE(s, at + 10, 2));
      w.rate = LE(s, at + 12, 4);
      w.bits = static_cast<uint16_t>(LE(s, at + 22, 2));
    } else if (id == "data") {
      // Samples are taken as 16-bit whatever the format chunk says, so the tests check bits
      // separately. An odd last byte is dropped.
      for (uint32_t i = 0; i + 1 < size; i += 2)
        w.samples.push_back(static_cast<int16_t>(LE(s, at + 8 + i, 2)));
      w.ok = true;
    }
    // Chunks start on even offsets, so an odd size is followed by one padding byte: a 5-byte chunk
    // moves the position by 14.
    at += 8 + size + (size & 1);
  }
  return w;
}

// Crossings of zero per second: a rough pitch, enough to tell a high strike from a low one.
double Crossings(const Wav& w) {
  // A pure tone crosses zero twice per cycle, so 440 Hz gives about 880. For a clip that failed to
  // load, 0 / 0.0 is NaN, and a comparison with it fails the test.
  int n = 0;
  for (size_t i = 1; i < w.samples.size(); ++i) n += (w.samples[i - 1] < 0) != (w.samples[i] < 0);
  return n / (w.samples.size() / 44100.0);
}

}  // namespace

TEST(SoundGen, ClipsAreShortMonoPcmOfTheirLength) {
  struct Case {
    const char* name;
    double minSeconds, maxSeconds;
  };
  const Case cases[] = {{"select", 0.08, 0.2},  {"land", 0.1, 0.25}, {"hammer1", 0.2, 0.45},
                        {"hammer2", 0.2, 0.45}, {"win", 0.9, 1.6},   {"refuse", 0.15, 0.35}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Wav w = LoadWav(Sound() / "sounds" / (std::string(c.name) + ".wav"));
    ASSERT_TRUE(w.ok) << "not a RIFF/WAVE file with data";
    EXPECT_EQ(w.format, 1);
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(w.rate, 44100u);
    // At 44100 samples per second, the limits of 0.08 and 0.2 seconds for "select" mean 3528 to
    // 8820 samples.
    double seconds = w.samples.size() / 44100.0;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    int peak = 0;
    for (int16_t s : w.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 8000) << "nearly silent";
    // Stopping on a large sample would make a sudden jump to silence, which is heard as a click.
    EXPECT_LT(std::abs(w.samples.back()), 200) << "ends with a click";
  }
  EXPECT_GT(Crossings(LoadWav(Sound() / "sounds" / "hammer2.wav")),
            Crossings(LoadWav(Sound() / "sounds" / "hammer1.wav")) * 1.1)
      << "the two strikes should differ in pitch";
}

TEST(SoundGen, SameBytesOnEveryRun) {
  fs::path again = FreshDir("sound_again");
  ASSERT_EQ(RunTool(VELMORA_SOUNDGEN_PATH, Quote(again.string())), 0);
  for (const char* name : {"select", "land", "hammer1", "hammer2", "win", "refuse"}) {
    std::string file = std::string(name) + ".wav";
    EXPECT_EQ(Slurp(Sound() / "sounds" / file), Slurp(again / "sounds" / file)) << file;
  }
  fs::remove_all(again);
}

// The colour-blind help tells colours apart by shape alone: the symbols of every two palette colours
// differ in outline, not only by a few pixels.
TEST(ArtGen, SymbolsDifferBetweenEveryTwoPaletteColours) {
  std::vector<velmora::PaletteEntry> palette;
  std::string error;
  ASSERT_TRUE(velmora::LoadPalette(velmora::DataFile("palette.json"), palette, error)) << error;
  std::vector<Image> symbols;
  // A palette entry and its symbol are matched by position, so the order of the palette decides
  // which shape stands for which colour.
  for (size_t i = 0; i < palette.size(); ++i) {
    symbols.push_back(LoadPng(Art() / "sprites" / ("symbol_" + std::to_string(i) + ".png")));
    ASSERT_TRUE(symbols.back().ok) << "no symbol for " << palette[i].name;
  }
  symbols.push_back(
      LoadPng(Art() / "sprites" / "symbol_hidden.png"));  // nor may one pass for the hidden mark
  ASSERT_TRUE(symbols.back().ok);
  // The light face of a symbol, inside its dark rim: what the eye reads on a uniform.
  auto solid = [](const Image& img, int x, int y) {
    const uint8_t* p = img.At(x, y);
    // A sum above 450 means an average channel above 150, which leaves out the rim although it is
    // opaque.
    return Alpha(img, x, y) > 0.5f && p[0] + p[1] + p[2] > 3 * 150;
  };
  for (size_t a = 0; a < symbols.size(); ++a) {
    for (size_t b = a + 1; b < symbols.size(); ++b) {
      ASSERT_EQ(symbols[a].width, symbols[b].width);
      int both = 0, either = 0;
      for (int y = 0; y < symbols[a].height; ++y) {
        for (int x = 0; x < symbols[a].width; ++x) {
          const bool pa = solid(symbols[a], x, y), pb = solid(symbols[b], x, y);
          // The score is shared pixels over pixels lit in either symbol. Two shapes of 3000 pixels
          // sharing 2600 score 2600 / 3400, about 0.76, and pass; sharing 2700 gives 0.82 and
          // fails.
          both += pa && pb;
          either += pa || pb;
        }
      }
      ASSERT_GT(either, 0);
      EXPECT_LT(static_cast<double>(both) / either, 0.8)
          << "symbols " << a << " and " << b << " share most of their shape";
    }
  }
}

// A prisoner's colour reads at a glance: for every race and gender, the tinted uniform (with its
// headwear, and the aliens' boots and gloves) is more than half of what shows of the figure.
TEST(ArtGen, TheUniformIsALargeShareOfEveryFigure) {
  for (int race = 0; race < 5; ++race) {
    for (const char* g : {"m", "f"}) {
      const std::string stem = "prisoner_" + std::to_string(race) + "_" + g + "_";
      SCOPED_TRACE(stem);
      Image clothes = LoadPng(Art() / "sprites" / (stem + "clothes.png"));
      Image body = LoadPng(Art() / "sprites" / (stem + "body.png"));
      ASSERT_TRUE(clothes.ok && body.ok);
      int shown = 0, tinted = 0;
      for (int y = 0; y < body.height; ++y) {
        for (int x = 0; x < body.width; ++x) {
          const bool cloth = Alpha(clothes, x, y) > 0.5f, over = Alpha(body, x, y) > 0.5f;
          // The body is drawn over the clothes, so cloth under an opaque body pixel counts towards
          // the figure but not towards the tinted part.
          shown += cloth || over;
          tinted += cloth && !over;
        }
      }
      ASSERT_GT(shown, 0);
      EXPECT_GT(static_cast<double>(tinted) / shown, 0.5);
    }
  }
}

// Pictures that show whole prisoners stack the two layers as the game does: the body layer's cut for
// the cap's cloth must not go through the cloth, nor through what the figure stands in front of.
TEST(ArtGen, PicturesOfPrisonersHaveNoHoles) {
  Image splash = Sprite("splash");
  ASSERT_TRUE(splash.ok);
  // Even a slightly transparent pixel, such as alpha 254, counts as clear here.
  int clear = 0;
  for (int y = 0; y < splash.height; ++y)
    for (int x = 0; x < splash.width; ++x) clear += splash.At(x, y)[3] < 255;
  EXPECT_EQ(clear, 0) << "the splash covers the whole screen";
  for (const std::string& stem : PrisonerStems()) {
    SCOPED_TRACE(stem);
    Image preview = Sprite("preview" + stem.substr(std::string("prisoner").size()));
    Image body = Sprite(stem + "_body"), clothes = Sprite(stem + "_clothes");
    ASSERT_TRUE(preview.ok && body.ok && clothes.ok);
    ASSERT_EQ(preview.width, body.width);
    ASSERT_EQ(preview.height, body.height);
    int holes = 0;
    for (int y = 0; y < body.height; ++y) {
      for (int x = 0; x < body.width; ++x) {
        float both = 1 - (1 - Alpha(body, x, y)) * (1 - Alpha(clothes, x, y));
        // Only missing coverage counts as a hole. The preview may be more opaque than its two
        // layers together, and 0.1 is left for rounding and soft edges.
        if (both - Alpha(preview, x, y) > 0.1f) ++holes;
      }
    }
    EXPECT_EQ(holes, 0) << "the preview lets through what its layers cover";
  }
}
