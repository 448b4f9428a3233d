// The pool objects, components and their lists are placed in: blocks of every size keep what is
// written in them, a block given back is handed out again, and a size with nothing left in use
// gives its chunks back to the heap.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "engine/BlockPool.h"

namespace {

using engine::detail::BlockPool;

struct Held {
  unsigned char* block;
  std::size_t bytes;
  unsigned char mark;
};

TEST(BlockPool, BlocksOfEverySizeKeepWhatIsWrittenInThemWhateverComesAndGoesAround) {
  std::mt19937 random(7);
  std::vector<Held> held;
  for (int i = 0; i < 6000; ++i) {
    const std::size_t bytes = 1 + random() % (BlockPool::kLargest + 64);  // some past the largest
    auto* block = static_cast<unsigned char*>(BlockPool::allocate(bytes));
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u) << bytes;
    const auto mark = static_cast<unsigned char>(i);
    std::memset(block, mark, bytes);
    held.push_back({block, bytes, mark});
    if (random() % 3 == 0) {  // one of those held goes
      const std::size_t at = random() % held.size();
      BlockPool::release(held[at].block, held[at].bytes);
      held.erase(held.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
  for (const Held& h : held) {
    const bool whole = std::all_of(h.block, h.block + h.bytes, [&h](unsigned char c) { return c == h.mark; });
    EXPECT_TRUE(whole) << h.bytes << " bytes were written over";
  }
  std::shuffle(held.begin(), held.end(), random);
  for (const Held& h : held) BlockPool::release(h.block, h.bytes);
}

TEST(BlockPool, ABlockGivenBackIsHandedOutAgainAndAnEmptySizeGivesItsChunksBack) {
  if (!BlockPool::pooling()) GTEST_SKIP() << "every block is the heap's own in this build";
  const BlockPool::Usage before = BlockPool::usage();
  std::vector<void*> blocks;
  for (int i = 0; i < 5000; ++i) blocks.push_back(BlockPool::allocate(136));
  EXPECT_EQ(BlockPool::usage().blocks, before.blocks + blocks.size());
  const std::size_t grown = BlockPool::usage().chunkBytes - before.chunkBytes;
  EXPECT_GE(grown, 5000u * 136u);
  EXPECT_LT(grown, 5000u * 136u * 9u / 8u + 16u * 1024u) << "the chunks not full leave an eighth or so unused";

  // Sizes that round to the same step share their blocks.
  void* back = blocks[1234];
  BlockPool::release(back, 136);
  void* again = BlockPool::allocate(131);
  EXPECT_EQ(again, back);
  blocks[1234] = again;

  for (void* b : blocks) BlockPool::release(b, 136);
  EXPECT_EQ(BlockPool::usage().blocks, before.blocks);
  EXPECT_EQ(BlockPool::usage().chunkBytes, before.chunkBytes) << "nothing of the size is left";

  // And it starts again from nothing.
  void* fresh = BlockPool::allocate(136);
  EXPECT_GT(BlockPool::usage().chunkBytes, before.chunkBytes);
  BlockPool::release(fresh, 136);
  EXPECT_EQ(BlockPool::usage().chunkBytes, before.chunkBytes);
}

}  // namespace
