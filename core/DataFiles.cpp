/*
 * Builds paths under an assets folder that is looked up again on each call.
 */
#include "core/DataFiles.h"

#include <cstdlib>

namespace velmora {

std::string AssetsDir() {
  // An empty variable counts as unset.
  if (const char* env = std::getenv("VELMORA_ASSETS"); env && *env) return env;
  return VELMORA_ASSETS_DIR;
}

std::string DataFile(const std::string& name) {
  return AssetsDir() + "/data/" + name;
}

}  // namespace velmora
