#include "engine/SpriteName.h"

#include <string>
#include <unordered_set>

namespace engine {

namespace {
// Node-based, so the strings never move; never freed, so a name outlives every scene that used it.
std::unordered_set<std::string>& Names() {
  static auto* names = new std::unordered_set<std::string>();
  return *names;
}
}  // namespace

SpriteName SpriteName::Of(const std::string& name) {
  if (name.empty()) return {};
  return SpriteName(&*Names().insert(name).first);
}

SpriteName SpriteName::Cached(const std::string& name, SpriteName& cache) {
  if (name.empty()) return {};
  if (!cache.name_ || *cache.name_ != name) cache = Of(name);
  return cache;
}

const std::string& SpriteName::str() const {
  static const std::string empty;
  return name_ ? *name_ : empty;
}

}  // namespace engine
