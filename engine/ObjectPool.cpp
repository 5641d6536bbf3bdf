// Memory for scene objects, components and their short lists: free lists by size class (16-byte steps up to 1
// KiB), filled from 64 KiB blocks. A freed object's memory goes back to its list and is handed to the next
// object of that size, so laying out a level reuses what the last one left; weak handles name a handle slot
// with a generation, never an address, so reuse cannot make an old handle match. The lists belong to the
// runtime; when it ends, its blocks go to the next runtime, and blocks are kept for the life of the program.
// Sanitizer builds use the plain allocator so they still see every use after free.
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "engine/Handle.h"
#include "engine/Log.h"
#include "engine/RuntimeParts.h"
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

void detail::ReleasePool(RuntimeParts&) {}

#else

namespace {

constexpr std::size_t kStep = 16;
constexpr std::size_t kClasses = detail::PoolPart::kClasses;  // up to 1 KiB
constexpr std::size_t kBlockBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

// Whole blocks handed back by runtimes that ended with no object left in them, for the next runtime.
// Blocks never go back to malloc: they stay reachable here or in a pool for leak checkers.
struct Spare {
  std::mutex mutex;
  std::vector<void*> blocks;
  std::vector<void*> kept;  // of runtimes that ended with objects still alive in them
};
Spare& Spares() {
  static auto* spare = new Spare();
  return *spare;
}

void* NewBlock() {
  Spare& spare = Spares();
  {
    std::lock_guard<std::mutex> lock(spare.mutex);
    if (!spare.blocks.empty()) {
      void* block = spare.blocks.back();
      spare.blocks.pop_back();
      return block;
    }
  }
  void* block = std::malloc(kBlockBytes);
  if (!block) throw std::bad_alloc();
  return block;
}

FreeBlock*& FreeList(detail::PoolPart& pool, std::size_t cls) {
  return reinterpret_cast<FreeBlock*&>(pool.free[cls]);
}

void* Carve(detail::PoolPart& pool, std::size_t bytes) {
  if (pool.left < bytes) {
    void* block = NewBlock();
    pool.blocks.push_back(block);
    // What remains of the old block is too small for this size but not for the lists.
    while (pool.left >= kStep) {
      const std::size_t cls = pool.left / kStep - 1 < kClasses ? pool.left / kStep - 1 : kClasses - 1;
      auto* b = reinterpret_cast<FreeBlock*>(pool.cursor);
      b->next = FreeList(pool, cls);
      FreeList(pool, cls) = b;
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
  detail::PoolPart& pool = detail::Parts().pool;
  if (FreeBlock* b = FreeList(pool, cls)) {
    FreeList(pool, cls) = b->next;
    return b;
  }
  return Carve(pool, (cls + 1) * kStep);
}

void smallblocks::Free(void* memory, std::size_t size) {
  if (!memory) return;
  const std::size_t cls = size == 0 ? 0 : (size - 1) / kStep;
  if (cls >= kClasses) return ::operator delete(memory);
  detail::PoolPart& pool = detail::Parts().pool;
  auto* b = static_cast<FreeBlock*>(memory);
  b->next = FreeList(pool, cls);
  FreeList(pool, cls) = b;
}

void detail::ReleasePool(RuntimeParts& parts) {
  PoolPart& pool = parts.pool;
  const std::size_t live = parts.handles.Live();
  Spare& spare = Spares();
  {
    std::lock_guard<std::mutex> lock(spare.mutex);
    auto& to = live == 0 ? spare.blocks : spare.kept;
    to.insert(to.end(), pool.blocks.begin(), pool.blocks.end());
  }
  pool = PoolPart{};
  if (live > 0) {
    Debug::LogWarning("Runtime: " + std::to_string(live) +
                      " scene objects or components outlive their runtime; their memory is kept");
  }
}

#endif

void* Object::operator new(std::size_t size) {
  return smallblocks::Allocate(size);
}
void Object::operator delete(void* memory, std::size_t size) {
  smallblocks::Free(memory, size);
}

}  // namespace engine
