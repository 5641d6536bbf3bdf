/*
 * Reads the level layout file into named rows and level bands, and answers which row a level plays
 * with. Rows are loaded before bands, because a band names its row and the name is turned into an
 * index into the row list at load time. RowFor can then index without checks, provided the table
 * came from a successful load. Loading works on a local table and stops at the first problem,
 * leaving one message about it. Shipped wraps the same loader for the data file that the game
 * itself uses.
 */
#include "progression/DifficultyTable.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "core/DataFiles.h"
#include "engine/Json.h"

namespace velmora {

namespace {

// A board of more cells than this, or more prisoners to a cell, does not fit any screen; the positions
// are in world units, where the board is a few dozen wide.
constexpr int kMostBottles = 64;
constexpr int kMostPrisoners = 16;
constexpr float kFarthest = 1000.0f;
constexpr float kSmallestScale = 0.01f;
constexpr float kLargestScale = 100.0f;
// Bounding a band's end also keeps `band.to + 1` in LoadDifficultyTable far from overflowing an
// int.
constexpr int kLastLevel = 100000;

// Checks each component in turn and names the first bad one by position: a y of 2000 in "start" is
// reported as start[1].
bool WithinReach(const std::string& field, std::initializer_list<float> values, std::string& error,
                 const std::string& where) {
  int i = 0;
  for (float v : values) {
    // Written as a negated "inside" test so that NaN is refused too: comparisons with NaN are
    // false, so `v < -kFarthest || v > kFarthest` would let it through.
    if (!(v >= -kFarthest && v <= kFarthest)) {
      error = engine::OutOfRange(where, field + "[" + std::to_string(i) + "]", -kFarthest, kFarthest, v);
      return false;
    }
    ++i;
  }
  return true;
}

// Reads into locals and fills `out` only after every field has passed, so a refused row leaves
// `out` as it was.
bool ReadRow(const engine::Json& obj, const std::string& name, DifficultyTable::Row& out, std::string& error,
             const std::string& where) {
  if (!engine::ExpectObject(obj, error, where)) return false;
  int bottles = 0, inRow = 0, columns = 0, prisoners = 0, empty = 0;
  float scale = 0, prisonerGap = 0, prisonerScale = 0;
  engine::Vector3 start;
  engine::Vector2 gap;
  // The chain stops at the first failure, so `error` describes that field. The order matters:
  // "empty" is limited by `bottles - 1`, so "bottles" must be read before it. With 12 bottles,
  // "empty" may be 0 to 11, which leaves at least one bottle filled.
  if (!engine::ReadField(obj, "bottles", bottles, 1, kMostBottles, error, where) ||
      !engine::ReadField(obj, "inRow", inRow, 1, kMostBottles, error, where) ||
      !engine::ReadField(obj, "columns", columns, 1, kMostBottles, error, where) ||
      !engine::ReadField(obj, "prisoners", prisoners, 1, kMostPrisoners, error, where) ||
      !engine::ReadField(obj, "empty", empty, 0, bottles - 1, error, where) ||
      !engine::ReadField(obj, "scale", scale, kSmallestScale, kLargestScale, error, where) ||
      !engine::ReadField(obj, "start", start, error, where) ||
      !WithinReach("start", {start.x, start.y, start.z}, error, where) ||
      !engine::ReadField(obj, "gap", gap, error, where) ||
      !WithinReach("gap", {gap.x, gap.y}, error, where) ||
      !engine::ReadField(obj, "prisonerGap", prisonerGap, -kFarthest, kFarthest, error, where) ||
      !engine::ReadField(obj, "prisonerScale", prisonerScale, kSmallestScale, kLargestScale, error, where)) {
    return false;
  }
  out.name = name;
  out.settings =
      LevelSettings(bottles, inRow, columns, prisoners, empty, scale, start, gap, prisonerGap, prisonerScale);
  return true;
}

// The index of the row named by `field`, or -1 with the message.
int ReadRowName(const engine::Json& obj, const std::string& field, const DifficultyTable& table,
                std::string& error, const std::string& where) {
  std::string name;
  if (!engine::ReadField(obj, field, name, error, where)) return -1;
  for (size_t i = 0; i < table.rows.size(); ++i) {
    if (table.rows[i].name == name) return static_cast<int>(i);
  }
  error = where + ": field '" + field + "' must name a row of 'rows' (it is '" + name + "')";
  return -1;
}

}  // namespace

// Takes the first band that holds the level. In a band 5..20 with divisibleBy3Row set, level 9
// takes that row and level 10 takes the band's ordinary row. Loaded bands start at 1, so level 0
// and negative levels match none and fall through to otherLevelsRow.
const DifficultyTable::Row& DifficultyTable::RowFor(int level) const {
  for (const Band& band : bands) {
    if (level < band.from || level > band.to) continue;
    if (band.divisibleBy3Row >= 0 && level % 3 == 0) return rows[static_cast<size_t>(band.divisibleBy3Row)];
    return rows[static_cast<size_t>(band.row)];
  }
  return rows[static_cast<size_t>(otherLevelsRow)];
}

bool LoadDifficultyTable(const std::string& path, DifficultyTable& out, std::string& error) {
  engine::Json root, rows, levels;
  if (!engine::LoadDataFile(path, root, error) || !engine::ReadObject(root, "rows", rows, error, path) ||
      !engine::ReadArray(root, "levels", levels, engine::ArrayOf::AtLeastOne, error, path)) {
    return false;
  }
  DifficultyTable table;
  // Without this check an empty object would fail only later, at the first row name, with a less
  // direct message.
  if (rows.empty()) {
    error = path + ": field 'rows' must hold at least one row";
    return false;
  }
  for (auto it = rows.begin(); it != rows.end(); ++it) {
    DifficultyTable::Row row;
    if (!ReadRow(it.value(), it.key(), row, error, path + ": rows." + it.key())) return false;
    table.rows.push_back(row);
  }
  int next = 1;  // the first level the next band must start at
  for (size_t i = 0; i < levels.size(); ++i) {
    const std::string at = path + ": levels[" + std::to_string(i) + "]";
    if (!engine::ExpectObject(levels[i], error, at)) return false;
    DifficultyTable::Band band;
    // `next` is both the lower and the upper limit, so "from" has just one accepted value. After a
    // band 1..4 the next must start at 5, which rules out gaps, overlaps and bands out of order.
    // "to" may equal "from", giving a band of one level.
    if (!engine::ReadField(levels[i], "from", band.from, next, next, error, at) ||
        !engine::ReadField(levels[i], "to", band.to, band.from, kLastLevel, error, at)) {
      return false;
    }
    band.row = ReadRowName(levels[i], "row", table, error, at);
    if (band.row < 0) return false;
    // The key is optional. When it is absent the index stays -1, which RowFor takes as no special
    // row; when present, it must name a known row or the load fails.
    if (levels[i].contains("levelsDivisibleBy3")) {
      band.divisibleBy3Row = ReadRowName(levels[i], "levelsDivisibleBy3", table, error, at);
      if (band.divisibleBy3Row < 0) return false;
    }
    table.bands.push_back(band);
    next = band.to + 1;
  }
  table.otherLevelsRow = ReadRowName(root, "otherLevels", table, error, path);
  if (table.otherLevelsRow < 0) return false;
  out = std::move(table);
  return true;
}

const DifficultyTable& DifficultyTable::Shipped() {
  // A local static is initialised once, on the first call, even if several threads arrive
  // together; later calls return the same table.
  static const DifficultyTable table = [] {
    DifficultyTable loaded;
    std::string error;
    if (!LoadDifficultyTable(DataFile("difficulty.json"), loaded, error)) {
      std::fprintf(stderr, "velmora: %s\n", error.c_str());
      // _Exit ends the process at once, without running destructors or atexit handlers.
      std::_Exit(1);
    }
    return loaded;
  }();
  return table;
}

}  // namespace velmora
