#include "engine/BlockPool.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace engine::detail {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kStep = 8;
constexpr std::size_t kFirstChunk = 1024;  // a size that few things have costs little
// A chunk is an eighth of what its size already holds, so the last one leaves at most an eighth
// unused, and a million blocks of one size take a few thousand chunks rather than a million.
constexpr std::size_t kLargestChunk = 256 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

// The blocks of one size: those given back, then the rest of the last chunk.
struct SizeClass {
  FreeBlock* free = nullptr;
  char* next = nullptr;
  char* end = nullptr;
  std::vector<char*> chunks;
  std::size_t live = 0;  // blocks handed out and not given back
  std::size_t chunkBytes = 0;
};

struct Pool {
  std::mutex lock;
  SizeClass sizes[BlockPool::kLargest / kStep];
};

// Never destroyed: blocks may come back while the program's statics are torn down.
Pool& pool() {
  static Pool* const made = new Pool();
  return *made;
}

// A big chunk is about to be filled from its start: its pages are asked of the system in one call
// rather than one fault each, which is most of what a fresh million-tile board pays for its memory.
// Where the call is missing or refused, the pages come one fault at a time as before.
void populate([[maybe_unused]] char* chunk, [[maybe_unused]] std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  constexpr std::size_t kPage = 4096;
  if (bytes < 16 * kPage) return;
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(chunk) + kPage - 1) & ~std::uintptr_t(kPage - 1);
  const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(chunk) + bytes) & ~std::uintptr_t(kPage - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#endif
}

void addChunk(SizeClass& c, std::size_t blockBytes) {
  const std::size_t bytes = std::min(kLargestChunk, std::max(kFirstChunk, c.chunkBytes / 8 / kFirstChunk * kFirstChunk));
  // Room for the chunk's pointer is made first, so a failure to get it leaks no chunk. It grows by
  // doubling: a million-tile board adds thousands of chunks of one size.
  if (c.chunks.size() == c.chunks.capacity()) c.chunks.reserve(std::max<std::size_t>(16, 2 * c.chunks.capacity()));
  const std::size_t chunkBytes = std::max(bytes, blockBytes);
  char* chunk = static_cast<char*>(::operator new(chunkBytes));
  populate(chunk, chunkBytes);
  c.chunks.push_back(chunk);
  c.chunkBytes += chunkBytes;
  c.next = chunk;
  c.end = chunk + chunkBytes;
}

// Nothing of this size is left: its chunks go back to the heap, and the next block of the size
// starts a small chunk again.
void trim(SizeClass& c) {
  for (char* chunk : c.chunks) ::operator delete(chunk);
  c = SizeClass();
}

// Whether blocks of this many bytes come from the pool rather than the heap.
bool pooled(std::size_t bytes) { return kPooled && bytes != 0 && bytes <= BlockPool::kLargest; }

// The bytes a pooled block of this many takes: the next step up.
std::size_t stepped(std::size_t bytes) { return (bytes + kStep - 1) / kStep * kStep; }

SizeClass& classOf(Pool& p, std::size_t size) { return p.sizes[size / kStep - 1]; }

}  // namespace

void* BlockPool::allocate(std::size_t bytes) {
  if (!pooled(bytes)) return ::operator new(bytes);
  const std::size_t size = stepped(bytes);
  Pool& p = pool();
  const std::lock_guard<std::mutex> hold(p.lock);
  SizeClass& c = classOf(p, size);
  void* block;
  if (c.free != nullptr) {
    block = c.free;
    c.free = c.free->next;
  } else {
    if (static_cast<std::size_t>(c.end - c.next) < size) addChunk(c, size);
    block = c.next;
    c.next += size;
  }
  ++c.live;
  return block;
}

void BlockPool::release(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  if (!pooled(bytes)) {
    ::operator delete(block);
    return;
  }
  Pool& p = pool();
  const std::lock_guard<std::mutex> hold(p.lock);
  SizeClass& c = classOf(p, stepped(bytes));
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = c.free;
  c.free = freed;
  if (--c.live == 0) trim(c);
}

bool BlockPool::pooling() { return kPooled; }

BlockPool::Usage BlockPool::usage() {
  Usage u;
  if (!kPooled) return u;
  Pool& p = pool();
  const std::lock_guard<std::mutex> hold(p.lock);
  for (const SizeClass& c : p.sizes) {
    u.blocks += c.live;
    u.chunkBytes += c.chunkBytes;
  }
  return u;
}

}  // namespace engine::detail
