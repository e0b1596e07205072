// Tests - the growable value array: growth rule, fixed-size filling, emptying, and storage the heap cannot give.
#include "CorvelArray.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "pPoint3.h"

// Allocations far beyond the machine are part of these tests: under
// AddressSanitizer they must fail with a null pointer, as plain malloc does,
// instead of ending the program.
#if defined(__SANITIZE_ADDRESS__)
#define CONTAINERS_TESTS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CONTAINERS_TESTS_ASAN 1
#endif
#endif
#ifdef CONTAINERS_TESTS_ASAN
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

namespace {

// The slot counts after each of the first adds to an array made with (8, 4).
TEST(CorvelArray, GrowsByItsStepKeepingTheItemsInOrder) {
  CorvelArray<long> array(8, 4);
  EXPECT_EQ(array.CountItems(), 0);
  EXPECT_EQ(array.alloc, 8);
  EXPECT_EQ(array.grow, 4);
  ASSERT_NE(array.GetItems(), nullptr);
  for (long n = 1; n <= 21; ++n) {
    SCOPED_TRACE("after add " + std::to_string(n));
    array.AddItem(n * 100 - 1);
    const std::int32_t expectedSlots = n <= 8 ? 8 : 8 + 4 * std::int32_t((n - 8 + 3) / 4);
    EXPECT_EQ(array.alloc, expectedSlots);
    EXPECT_EQ(array.grow, 4);
    ASSERT_EQ(array.CountItems(), n);
  }
  for (long i = 0; i < 21; ++i) EXPECT_EQ(array[std::int32_t(i)], (i + 1) * 100 - 1) << "slot " << i;
}

// Past the first thousand slots a small step grows by half at least: a long
// list is copied a few dozen times, not once per step of 4.
TEST(CorvelArray, LongListsGrowGeometrically) {
  CorvelArray<long> array(8, 4);
  int growths = 0;
  for (long n = 0; n < 100000; ++n) {
    const std::int32_t before = array.alloc;
    ASSERT_TRUE(array.AddItem(n));
    if (array.alloc != before) ++growths;
  }
  EXPECT_LT(growths, 300) << "linear steps of 4 would take 25000";
  EXPECT_EQ(array.grow, 4);
  for (std::int32_t i = 0; i < 100000; i += 997) EXPECT_EQ(array[i], i);
}

TEST(CorvelArray, SizedWithoutGrowthAndFilledNeverReallocates) {
  for (std::int32_t n : {1, 3, 4, 1000}) {
    SCOPED_TRACE("n = " + std::to_string(n));
    CorvelArray<long> indices(n, 0);
    long* storage = indices.GetItems();
    ASSERT_NE(storage, nullptr);
    for (std::int32_t i = 0; i < n; ++i) indices.AddItem(long(n - i));
    EXPECT_EQ(indices.GetItems(), storage);
    EXPECT_EQ(indices.alloc, n);
    ASSERT_EQ(indices.CountItems(), n);
    for (std::int32_t i = 0; i < n; ++i) EXPECT_EQ(indices.GetItems()[i], long(n - i));
  }
}

TEST(CorvelArray, ZeroSlotsHoldNoStorage) {
  CorvelArray<long> empty(0, 0);
  EXPECT_EQ(empty.GetItems(), nullptr);
  EXPECT_EQ(empty.CountItems(), 0);
  EXPECT_EQ(empty.alloc, 0);
}

TEST(CorvelArray, NegativeSlotCountIsZeroSlots) {
  CorvelArray<long> array(-5, 4);
  EXPECT_EQ(array.GetItems(), nullptr);
  EXPECT_EQ(array.alloc, 0);
  EXPECT_EQ(array.CountItems(), 0);
  EXPECT_EQ(array.grow, 4);
  array.AddItem(42);
  EXPECT_EQ(array.alloc, 4);
  ASSERT_EQ(array.CountItems(), 1);
  EXPECT_EQ(array[0], 42);

  array.SetAlloc(-1, 0);
  EXPECT_EQ(array.GetItems(), nullptr);
  EXPECT_EQ(array.alloc, 0);
  EXPECT_EQ(array.CountItems(), 0);
}

TEST(CorvelArray, FullArrayWithoutGrowthDoubles) {
  const struct {
    std::int32_t slots;
    std::int32_t growth;
    std::int32_t expected[4];  // slots after the first four adds past the start
  } cases[] = {
      {0, 0, {1, 2, 4, 4}},
      {3, 0, {6, 6, 6, 12}},
      {2, -3, {4, 4, 8, 8}},  // a step that would shrink is no step either
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("constructed with (" + std::to_string(c.slots) + ", " + std::to_string(c.growth) + ")");
    CorvelArray<long> array(c.slots, c.growth);
    for (std::int32_t i = 0; i < c.slots; ++i) EXPECT_TRUE(array.AddItem(i));
    for (std::int32_t k = 0; k < 4; ++k) {
      EXPECT_TRUE(array.AddItem(c.slots + k));
      EXPECT_EQ(array.alloc, c.expected[k]) << "add " << c.slots + k + 1;
    }
    ASSERT_EQ(array.CountItems(), c.slots + 4);
    for (std::int32_t i = 0; i < array.CountItems(); ++i) EXPECT_EQ(array[i], i);
  }
}

TEST(CorvelArray, SetAllocDropsTheItemsHeld) {
  CorvelArray<long> array(2, 2);
  for (long i = 0; i < 5; ++i) array.AddItem(i);
  array.SetAlloc(3, 0);
  EXPECT_EQ(array.CountItems(), 0);
  EXPECT_EQ(array.alloc, 3);
  EXPECT_EQ(array.grow, 0);
  ASSERT_NE(array.GetItems(), nullptr);
  array.AddItem(7);
  ASSERT_EQ(array.CountItems(), 1);
  EXPECT_EQ(array[0], 7);

  array.SetAlloc(0, 0);
  EXPECT_EQ(array.GetItems(), nullptr);
  EXPECT_EQ(array.CountItems(), 0);
}

TEST(CorvelArray, MakeEmptyReleasesTheStorageOnce) {
  // Each ends differently after MakeEmpty; the sanitizer build catches a
  // second release or a leak.
  {
    CorvelArray<long> array(4, 4);
    array.AddItem(1);
    array.MakeEmpty();
    EXPECT_EQ(array.GetItems(), nullptr);
    EXPECT_EQ(array.CountItems(), 0);
    EXPECT_EQ(array.grow, 0);
    EXPECT_EQ(array.alloc, 0);
    array.MakeEmpty();
  }
  {
    CorvelArray<long> array(4, 4);
    array.MakeEmpty();
    array.SetAlloc(2, 1);
    EXPECT_EQ(array.alloc, 2);
    array.AddItem(5);
    array.AddItem(6);
    array.AddItem(7);
    EXPECT_EQ(array.alloc, 3);
    EXPECT_EQ(array[2], 7);
  }
  {
    CorvelArray<long> array(4, 4);
    array.MakeEmpty();
    array.AddItem(9);  // an emptied array without growth still takes items
    ASSERT_EQ(array.CountItems(), 1);
    EXPECT_EQ(array[0], 9);
  }
}

TEST(CorvelArray, PointsAreCopiedWhole) {
  CorvelArray<pPoint3> points(0, 0);
  points.SetAlloc(2, 0);
  points.AddItem(pPoint3(1, 2, 3));
  pPoint3 p(-4, 5.5f, 6);
  points.AddItem(p);
  p.x = 100;
  points.AddItem(pPoint3());  // past the sized count: the array grows
  ASSERT_EQ(points.CountItems(), 3);
  EXPECT_EQ(points[0].x, 1);
  EXPECT_EQ(points[0].y, 2);
  EXPECT_EQ(points[0].z, 3);
  EXPECT_EQ(points[1].x, -4);
  EXPECT_EQ(points[1].y, 5.5f);
  EXPECT_EQ(points[1].z, 6);
  EXPECT_EQ(points[2].x, 0);
  EXPECT_EQ(points[2].z, 0);
}

// Records its own destruction, to show that an array of pointers leaves the
// objects alone.
struct Counted {
  explicit Counted(int* counter) : destroyed(counter) {}
  ~Counted() { ++*destroyed; }
  int* destroyed;
};

TEST(CorvelArray, ArrayOfPointersReleasesOnlyItsStorage) {
  int destroyed = 0;
  Counted a(&destroyed), b(&destroyed);
  Counted* heap = new Counted(&destroyed);
  {
    CorvelArray<Counted*> pointers(1, 1);
    pointers.AddItem(&a);
    pointers.AddItem(heap);
    pointers.AddItem(&b);
    EXPECT_EQ(pointers[1], heap);
  }
  EXPECT_EQ(destroyed, 0);
  delete heap;
  EXPECT_EQ(destroyed, 1);
}

// A slot 1 MiB wide: a 32-bit slot count of them is more than any heap gives.
struct Wide {
  char bytes[1 << 20];
};
// A slot so wide that the byte size of 2^30 of them does not fit in a size_t.
struct Vast {
  char bytes[std::size_t(1) << 34];
};

TEST(CorvelArray, StorageTheHeapCannotGiveLeavesNoStorage) {
  CorvelArray<Wide> wide(INT32_MAX, 0);
  EXPECT_EQ(wide.GetItems(), nullptr);
  EXPECT_EQ(wide.alloc, 0);
  EXPECT_EQ(wide.CountItems(), 0);

  CorvelArray<Vast> vast(1 << 30, 0);
  EXPECT_EQ(vast.GetItems(), nullptr);
  EXPECT_EQ(vast.alloc, 0);
  vast.SetAlloc(INT32_MAX, 1);
  EXPECT_EQ(vast.GetItems(), nullptr);
  EXPECT_EQ(vast.alloc, 0);
}

TEST(CorvelArray, GrowthTheHeapCannotGiveLeavesTheArrayAsItWas) {
  static Wide item;
  item.bytes[0] = 'w';
  CorvelArray<Wide> array(1, INT32_MAX - 1);
  ASSERT_TRUE(array.AddItem(item));
  Wide* storage = array.GetItems();
  EXPECT_FALSE(array.AddItem(item));
  EXPECT_EQ(array.GetItems(), storage);
  EXPECT_EQ(array.CountItems(), 1);
  EXPECT_EQ(array.alloc, 1);
  EXPECT_EQ(array[0].bytes[0], 'w');
}

}  // namespace
