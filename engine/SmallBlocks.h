#pragma once
// Small blocks by size class, for the many small things a scene makes by the hundred with every layout:
// scene objects and components (Object's operator new) and the short lists of children and components
// each object keeps (SmallBlockAllocator). See ObjectPool.cpp.
#include <cstddef>

namespace engine {

namespace smallblocks {
void* Allocate(std::size_t bytes);
void Free(void* memory, std::size_t bytes);
}  // namespace smallblocks

template <typename T>
struct SmallBlockAllocator {
  using value_type = T;
  SmallBlockAllocator() = default;
  template <typename U>
  SmallBlockAllocator(const SmallBlockAllocator<U>&) {}
  T* allocate(std::size_t n) { return static_cast<T*>(smallblocks::Allocate(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) { smallblocks::Free(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const SmallBlockAllocator<U>&) const {
    return true;
  }
};

}  // namespace engine
