// The list objects keep their children and components in: vector-like order and ownership, and
// room grown one place at a time while it is short.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/PackedList.h"

namespace {

using engine::PackedList;

// Dereferences each element, so one helper reads lists of raw and of owning pointers; it copies
// the ints and leaves ownership in the list.
template <class T>
std::vector<int> values(const PackedList<T>& list) {
  std::vector<int> out;
  for (const auto& e : list) out.push_back(*e);
  return out;
}

TEST(PackedList, KeepsOrderThroughErasesAndOwnsWhatItHolds) {
  PackedList<std::unique_ptr<int>> list;
  for (int i = 0; i < 7; ++i) list.push_back(std::make_unique<int>(i));
  EXPECT_EQ(values(list), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
  auto next = list.erase(list.begin() + 2);
  // Two dereferences: the iterator gives the unique_ptr, which gives the int. Place 2 held 2 and
  // now holds 3.
  EXPECT_EQ(**next, 3) << "where the next one now is";
  list.erase(list.end() - 1);
  EXPECT_EQ(values(list), (std::vector<int>{0, 1, 3, 4, 5}));
  std::vector<int> backwards;
  for (auto it = list.rbegin(); it != list.rend(); ++it) backwards.push_back(**it);
  EXPECT_EQ(backwards, (std::vector<int>{5, 4, 3, 1, 0}));
  EXPECT_EQ(*list.at(4), 5);
  EXPECT_THROW(list.at(5), std::out_of_range);

  // Moving hands the elements over whole.
  int* kept = list[0].get();
  // The same int address afterwards shows that the pointer itself changed hands and no new int was
  // made.
  PackedList<std::unique_ptr<int>> moved(std::move(list));
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(moved[0].get(), kept);
  PackedList<std::unique_ptr<int>> assigned;
  // The target already owns something, so the assignment must drop the 9 as well as take the five
  // elements.
  assigned.push_back(std::make_unique<int>(9));
  assigned = std::move(moved);
  EXPECT_EQ(values(assigned), (std::vector<int>{0, 1, 3, 4, 5}));
}

TEST(PackedList, ErasingAValueRemovesEveryCopyAndKeepsTheRestInOrder) {
  PackedList<int*> list;
  int a = 0, b = 0, c = 0;
  // The value sits at the front, in the middle and at the end, with the list reading a, b, a, c,
  // a.
  for (int* p : {&a, &b, &a, &c, &a}) list.push_back(p);
  EXPECT_EQ(eraseValue(list, &a), 3u);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], &b);
  EXPECT_EQ(list[1], &c);
  EXPECT_EQ(eraseValue(list, &a), 0u);
  EXPECT_EQ(list.size(), 2u);
}

TEST(PackedList, AShortListHasRoomForWhatItHoldsAndALongOneDoubles) {
  PackedList<int*> list;
  std::vector<std::size_t> room;
  int x = 0;
  for (int i = 0; i < 9; ++i) {
    list.push_back(&x);
    room.push_back(list.capacity());
  }
  // Room grows by one up to 4; the fifth element doubles it to 8 and the ninth to 16.
  EXPECT_EQ(room, (std::vector<std::size_t>{1, 2, 3, 4, 8, 8, 8, 8, 16}));
}

}  // namespace
