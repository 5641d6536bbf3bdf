/*
 * Reads a whole file in binary mode, so its bytes come back unchanged, and sets text only on
 * success and error only on failure.
 */
#include "engine/FileText.h"

#include <fstream>
#include <sstream>

namespace engine {

bool ReadFileText(const std::string& path, std::string& text, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = path + ": cannot open file";
    return false;
  }
  std::ostringstream contents;
  contents << file.rdbuf();
  if (file.bad()) {
    error = path + ": cannot read file";
    return false;
  }
  text = contents.str();
  return true;
}

}  // namespace engine
