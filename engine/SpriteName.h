#pragma once
// A sprite's name as the draw list carries it: interned once, so an item holds a pointer instead of a copy
// of the string, and the backend can key its textures by that pointer. Interned names live as long as the
// program (there are only as many as the art has sprites).
#include "engine/StringFwd.h"

namespace engine {

class SpriteName {
 public:
  SpriteName() = default;
  static SpriteName Of(const std::string& name);  // the empty name stays null

  const std::string& str() const;
  bool empty() const { return name_ == nullptr; }
  const std::string* key() const { return name_; }
  bool operator==(const SpriteName& o) const { return name_ == o.name_; }

  // The interned name of `name`, remembered in `cache` until the name changes: a string compare, no lookup.
  static SpriteName Cached(const std::string& name, SpriteName& cache);

 private:
  explicit SpriteName(const std::string* name) : name_(name) {}
  const std::string* name_ = nullptr;
};

}  // namespace engine
