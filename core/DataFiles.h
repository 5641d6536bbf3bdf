#pragma once
// Where the game's files are: the assets folder and its data files.
#include <string>

namespace velmora {

// The assets folder: $VELMORA_ASSETS when set, else the one the build was made from.
std::string AssetsDir();
// A file of assets/data by its name ("board.json").
std::string DataFile(const std::string& name);

}  // namespace velmora
