#pragma once
// The lists the component finders return (GetComponents, GetComponentsInChildren, FindObjectsOfType):
// a std::vector<T*>, named here through a template so that the scene's headers need no `<vector>`.
// A source that calls one of those finders includes "engine/FoundVector.h" (or <vector> and that file);
// without it the call stops at an incomplete `engine::detail::Found`.

namespace engine {
namespace detail {
template <typename T>
struct Found;
}

template <typename T>
using FoundList = typename detail::Found<T*>::type;

}  // namespace engine
