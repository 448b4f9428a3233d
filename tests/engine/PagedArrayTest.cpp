#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "engine/PagedArray.h"

namespace {

struct Item {
  int value = -1;  // what a fresh element holds
  std::vector<int> more;
};

// Growing across pages keeps what was stored where it was; shrinking and growing again finds the
// places beyond the old size fresh, within a page and past its end.
TEST(PagedArray, KeepsElementsInPlaceAndGivesFreshOnesAfterShrinking) {
  engine::PagedArray<Item, 2> a;  // pages of four
  EXPECT_TRUE(a.empty());
  for (int i = 0; i < 10; ++i) {
    Item& it = a.emplace_back();
    EXPECT_EQ(it.value, -1);
    it.value = i;
    it.more.assign(static_cast<std::size_t>(i), i);
  }
  const Item* third = &a[2];
  a.resize(23);
  EXPECT_EQ(&a[2], third) << "growth moves nothing";
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(a[i].value, static_cast<int>(i));
    EXPECT_EQ(a[i].more.size(), i);
  }
  for (std::size_t i = 10; i < 23; ++i) EXPECT_EQ(a[i].value, -1);

  for (std::size_t shrunk : {std::size_t{6}, std::size_t{4}, std::size_t{0}}) {
    a.resize(shrunk);
    ASSERT_EQ(a.size(), shrunk);
    a.resize(9);
    for (std::size_t i = shrunk; i < 9; ++i) {
      EXPECT_EQ(a[i].value, -1) << "after shrinking to " << shrunk << ", place " << i;
      EXPECT_TRUE(a[i].more.empty());
    }
  }
  std::vector<int> seen;
  a[8].value = 80;
  a.forEach([&](const Item& it) { seen.push_back(it.value); });
  ASSERT_EQ(seen.size(), 9u);
  EXPECT_EQ(seen.back(), 80);
  a.clear();
  EXPECT_EQ(a.size(), 0u);
}

}  // namespace
