#pragma once

#include <cstddef>
#include <cstdint>

namespace engine::detail {

// Memory for the many small things a scene is made of (objects, components, their lists): a board
// of a million tiles makes ten of them a tile. They are placed one after another in large chunks,
// by size in steps of 8 bytes, with no header of their own and none of malloc's rounding; a block
// given back is handed out again to the next of its size. Once nothing of a size is left (a scene
// torn down) its chunks go back to the heap.
//
// Any thread; the size given back must be the size asked for. Blocks are 8-byte aligned. Past
// kLargest bytes, and in builds with the address sanitizer (so that it sees every block), this
// is plain operator new and delete.
class BlockPool {
 public:
  static constexpr std::size_t kLargest = 512;

  static void* allocate(std::size_t bytes);
  static void release(void* block, std::size_t bytes) noexcept;

  // What the pool holds now, for tests and tools: blocks handed out and not given back, and the
  // bytes of its chunks.
  struct Usage {
    std::size_t blocks = 0;
    std::size_t chunkBytes = 0;
  };
  static Usage usage();
  // False in builds with the address sanitizer, where every block is the heap's own.
  static bool pooling();
};

}  // namespace engine::detail
