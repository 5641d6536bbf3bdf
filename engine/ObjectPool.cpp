// Memory for scene objects, components and their short lists: free lists by size class (16-byte steps up to 1
// KiB), filled from 64 KiB blocks. A freed object's memory goes back to its list and is handed to the next
// object of that size, so laying out a level reuses what the last one left; weak handles name a handle slot
// with a generation, never an address, so reuse cannot make an old handle match. Blocks are kept for the life
// of the program. Sanitizer builds use the plain allocator so they still see every use after free.
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/Handle.h"
#include "engine/SmallBlocks.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_PLAIN_OBJECT_ALLOCATION 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_PLAIN_OBJECT_ALLOCATION 1
#endif
#endif

namespace engine {

#ifdef VELMORA_PLAIN_OBJECT_ALLOCATION

void* smallblocks::Allocate(std::size_t bytes) {
  return ::operator new(bytes);
}
void smallblocks::Free(void* memory, std::size_t) {
  ::operator delete(memory);
}

#else

namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kClasses = 64;  // up to 1 KiB
constexpr std::size_t kBlockBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

struct Pool {
  FreeBlock* free[kClasses] = {};
  char* cursor = nullptr;  // the unused end of the newest block
  std::size_t left = 0;
};

// One pool per thread, so no locking; memory freed on another thread simply joins that thread's lists.
thread_local Pool tPool;

// Every block ever made, reachable for leak checkers.
std::vector<void*>& Blocks() {
  static auto* blocks = new std::vector<void*>();
  return *blocks;
}

void* Carve(Pool& pool, std::size_t bytes) {
  if (pool.left < bytes) {
    void* block = std::malloc(kBlockBytes);
    if (!block) throw std::bad_alloc();
    Blocks().push_back(block);
    // What remains of the old block is too small for this size but not for the lists.
    while (pool.left >= kStep) {
      const std::size_t cls = pool.left / kStep - 1 < kClasses ? pool.left / kStep - 1 : kClasses - 1;
      auto* b = reinterpret_cast<FreeBlock*>(pool.cursor);
      b->next = pool.free[cls];
      pool.free[cls] = b;
      pool.cursor += (cls + 1) * kStep;
      pool.left -= (cls + 1) * kStep;
    }
    pool.cursor = static_cast<char*>(block);
    pool.left = kBlockBytes;
  }
  void* out = pool.cursor;
  pool.cursor += bytes;
  pool.left -= bytes;
  return out;
}

}  // namespace

void* smallblocks::Allocate(std::size_t size) {
  const std::size_t cls = size == 0 ? 0 : (size - 1) / kStep;
  if (cls >= kClasses) return ::operator new(size);
  Pool& pool = tPool;
  if (FreeBlock* b = pool.free[cls]) {
    pool.free[cls] = b->next;
    return b;
  }
  return Carve(pool, (cls + 1) * kStep);
}

void smallblocks::Free(void* memory, std::size_t size) {
  if (!memory) return;
  const std::size_t cls = size == 0 ? 0 : (size - 1) / kStep;
  if (cls >= kClasses) return ::operator delete(memory);
  Pool& pool = tPool;
  auto* b = static_cast<FreeBlock*>(memory);
  b->next = pool.free[cls];
  pool.free[cls] = b;
}

#endif

void* Object::operator new(std::size_t size) {
  return smallblocks::Allocate(size);
}
void Object::operator delete(void* memory, std::size_t size) {
  smallblocks::Free(memory, size);
}

}  // namespace engine
