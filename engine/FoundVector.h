#pragma once
// What the component finders that return lists hand back: a std::vector of the found components.
#include <vector>

#include "engine/Found.h"

namespace engine::detail {
template <typename T>
struct Found {
  using type = std::vector<T>;
};
}  // namespace engine::detail
