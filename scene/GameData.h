#pragma once
// Scene data read from assets/data: the palette and the board's templates. Every loader reports a
// failure naming the file and the field, and leaves its output untouched.
#include <string>
#include <vector>

#include "core/DataFiles.h"
#include "engine/Math.h"

namespace velmora {

struct PaletteEntry {
  std::string name;
  engine::Color color;
};

struct BoardData {
  // Bottle template.
  float gap = 3.2f;
  engine::Vector3 startSpawnPosition{0, -4.8f, 0};
  engine::Vector3 doorPosition{0, 5.6f, 0};
  // World z rotations of an open door by side; the hinge is at the door's left end, so these swing
  // the bars out of the opening toward the middle of the board.
  float doorOpenRightDegrees = 0;
  float doorOpenLeftDegrees = 180;
  engine::Vector3 outPoint{0, 8.0f, 0};
  engine::Vector2 colliderSize{4.2f, 13.0f};
  engine::Vector2 colliderOffset{0, -0.2f};
  // The drawn cell: its size and where its middle lies from the cell's origin (the sprite's pivot).
  engine::Vector2 cellSize{5.2f, 17.5f};
  engine::Vector2 cellCentre{0, 5.75f};
  std::string cellSprite = "cell";
  std::string doorSprite = "door";
  // Prisoner template.
  engine::Vector2 prisonerSize{2.6f, 3.4f};
  std::string bodySprite = "prisoner_body";
  std::string clothesSprite = "prisoner_clothes";
  std::string coverBodySprite = "prisoner_cover_body";
  std::string coverClothesSprite = "prisoner_cover_clothes";
  // Board anchor and camera.
  engine::Vector3 anchor{16, 0.7f, 0};
  engine::Vector3 cameraPosition{0, -2, -10};
  float cameraSize = 38.0f;
};

bool LoadPalette(const std::string& path, std::vector<PaletteEntry>& out, std::string& error);
bool LoadBoardData(const std::string& path, BoardData& out, std::string& error);
// The palette's colours alone, for the colour source.
std::vector<engine::Color> PaletteColors(const std::vector<PaletteEntry>& palette);

}  // namespace velmora
