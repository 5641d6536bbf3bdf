/*
 * Reads the palette and the board's measurements from JSON files and refuses values the game could
 * not use. Both loaders fill a local value and assign `out` only after the last check, so on
 * failure the caller's data stays as it was and `error` names the place. The engine's readers do
 * the parsing and the type checks; ReadSize adds limits for two-part sizes. PaletteColors then
 * reduces a loaded palette to its bare colours.
 */
#include "scene/GameData.h"

#include <utility>

#include "engine/Json.h"

namespace velmora {

namespace {

// In world units. A camera or a size of 0 or below draws nothing and picks nothing; a huge one is a typo.
constexpr float kSmallestSize = 0.01f;
constexpr float kLargestSize = 1000.0f;

// Both limits are allowed values, and `out` is written only when both axes pass.
bool ReadSize(const engine::Json& obj, const std::string& field, engine::Vector2& out, std::string& error,
              const std::string& where) {
  engine::Vector2 size;
  if (!engine::ReadField(obj, field, size, error, where)) return false;
  // The axis is added to the field's name in the message: a colliderSize of [2, 0] is reported as
  // colliderSize[1].
  for (const auto& [axis, value] : {std::pair<const char*, float>{"[0]", size.x}, {"[1]", size.y}}) {
    // Written as a negated range test so that a NaN, which fails both comparisons, is refused as
    // well.
    if (!(value >= kSmallestSize && value <= kLargestSize)) {
      error = engine::OutOfRange(where, field + axis, kSmallestSize, kLargestSize, value);
      return false;
    }
  }
  out = size;
  return true;
}

}  // namespace

// Entries keep the file's order, because a colour is referred to elsewhere by its position. One
// bad entry rejects the whole file.
bool LoadPalette(const std::string& path, std::vector<PaletteEntry>& out, std::string& error) {
  engine::Json root;
  if (!engine::LoadDataFile(path, root, error)) return false;
  engine::Json colors;
  if (!engine::ReadArray(root, "colors", colors, engine::ArrayOf::AtLeastOne, error, path)) return false;
  std::vector<PaletteEntry> palette;
  for (size_t i = 0; i < colors.size(); ++i) {
    const std::string where = path + ": colors[" + std::to_string(i) + "]";
    PaletteEntry entry;
    std::string hex;
    if (!engine::ReadField(colors[i], "name", entry.name, error, where)) return false;
    if (!engine::ReadField(colors[i], "hex", hex, error, where)) return false;
    bool ok = false;
    entry.color = engine::Color::FromHex(hex, &ok);
    if (!ok) {
      error = where + ": field 'hex' must be a colour like \"#RRGGBB\"";
      return false;
    }
    // A colour with all four parts zero marks an empty slot, so a prisoner wearing it could not be
    // told from no prisoner.
    if (entry.color == engine::Color(0, 0, 0, 0)) {
      error = where + ": field 'hex' must not be the empty-slot colour";
      return false;
    }
    // Colours are compared after parsing, so two spellings of one colour still clash. If colors[3]
    // repeats colors[1], the message points at colors[3] and gives the name of colors[1]. Equal
    // colours would make two kinds of prisoner look the same.
    for (const PaletteEntry& other : palette) {
      if (other.color == entry.color) {
        error = where + ": field 'hex' repeats the colour of '" + other.name + "'";
        return false;
      }
    }
    palette.push_back(entry);
  }
  out = std::move(palette);
  return true;
}

// All three sections, bottle, prisoner and board, must be present before a field is read.
bool LoadBoardData(const std::string& path, BoardData& out, std::string& error) {
  engine::Json root;
  if (!engine::LoadDataFile(path, root, error)) return false;
  BoardData d;
  engine::Json bottle, prisoner, board;
  if (!engine::ReadObject(root, "bottle", bottle, error, path)) return false;
  if (!engine::ReadObject(root, "prisoner", prisoner, error, path)) return false;
  if (!engine::ReadObject(root, "board", board, error, path)) return false;
  // Prefixes for the messages, so an error tells both the file and the section.
  const std::string b = path + ": bottle";
  const std::string p = path + ": prisoner";
  const std::string a = path + ": board";
  // The chain stops at the first failure, which keeps that field's message in `error` from being
  // overwritten by a later one. A new field needs its own link here, with the prefix of the
  // section it is read from.
  if (!engine::ReadField(bottle, "_gap", d.gap, error, b) ||
      !engine::ReadField(bottle, "_startSpawnPosition", d.startSpawnPosition, error, b) ||
      !engine::ReadField(bottle, "door", d.doorPosition, error, b) ||
      !engine::ReadField(bottle, "doorOpenRightDegrees", d.doorOpenRightDegrees, error, b) ||
      !engine::ReadField(bottle, "doorOpenLeftDegrees", d.doorOpenLeftDegrees, error, b) ||
      !engine::ReadField(bottle, "OutPoint", d.outPoint, error, b) ||
      !ReadSize(bottle, "colliderSize", d.colliderSize, error, b) ||
      !engine::ReadField(bottle, "colliderOffset", d.colliderOffset, error, b) ||
      !engine::ReadField(bottle, "cellSize", d.cellSize, error, b) ||
      !engine::ReadField(bottle, "cellCentre", d.cellCentre, error, b) ||
      !engine::ReadField(bottle, "cellSprite", d.cellSprite, error, b) ||
      !engine::ReadField(bottle, "doorSprite", d.doorSprite, error, b) ||
      !ReadSize(prisoner, "size", d.prisonerSize, error, p) ||
      !engine::ReadField(prisoner, "bodySprite", d.bodySprite, error, p) ||
      !engine::ReadField(prisoner, "clothesSprite", d.clothesSprite, error, p) ||
      !engine::ReadField(prisoner, "coverBodySprite", d.coverBodySprite, error, p) ||
      !engine::ReadField(prisoner, "coverClothesSprite", d.coverClothesSprite, error, p) ||
      !engine::ReadField(board, "anchor", d.anchor, error, a) ||
      !engine::ReadField(board, "cameraPosition", d.cameraPosition, error, a) ||
      !engine::ReadField(board, "cameraSize", d.cameraSize, kSmallestSize, kLargestSize, error, a)) {
    return false;
  }
  // Exactly 1.4 is refused too, as it would leave a gap of zero and put the slots on one spot; 1.5
  // leaves 0.1.
  if (d.gap <= 1.4f) {
    // Six-slot bottles take 1.4 off the gap; a smaller one would turn their slots around.
    error = b + ": field '_gap' must exceed 1.4";
    return false;
  }
  out = d;
  return true;
}

// Same length and order as the palette, so a position means the same colour in both.
std::vector<engine::Color> PaletteColors(const std::vector<PaletteEntry>& palette) {
  std::vector<engine::Color> out;
  for (const PaletteEntry& e : palette) out.push_back(e.color);
  return out;
}

}  // namespace velmora
