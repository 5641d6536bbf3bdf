#pragma once
// The whole of a file as bytes, for every reader of data, settings and documents.
#include <string>

namespace engine {

// False with `error` "<path>: cannot open file" or "<path>: cannot read file"; `text` is then untouched.
bool ReadFileText(const std::string& path, std::string& text, std::string& error);

}  // namespace engine
