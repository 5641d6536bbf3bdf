#pragma once
// The engine's JSON type by name only, for headers that pass it by reference. Code that reads or builds
// a value includes engine/Json.h.
#include <nlohmann/json_fwd.hpp>

namespace engine {

// Ordered so stored records keep their member order.
using Json = nlohmann::ordered_json;

}  // namespace engine
