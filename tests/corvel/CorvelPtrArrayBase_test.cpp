// Tests - the untyped pointer list: adding order, and it never deletes its items.
#include "CorvelPtrArrayBase.h"

#include <gtest/gtest.h>

namespace {

TEST(CorvelPtrArrayBase, KeepsPointersInAddingOrderWithoutOwningThem) {
  int values[20] = {};
  CorvelPtrArrayBase list(4, 4);
  EXPECT_EQ(list.CountItems(), 0);
  for (int& v : values) list.AddItem(&v);
  ASSERT_EQ(list.CountItems(), 20);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(list[i], &values[i]) << "item " << i;

  list.SetAlloc(2, 0);  // the items are forgotten, not deleted (they are not heap objects)
  EXPECT_EQ(list.CountItems(), 0);
  list.AddItem(&values[5]);
  list.AddItem(nullptr);
  list.AddItem(&values[0]);
  ASSERT_EQ(list.CountItems(), 3);
  EXPECT_EQ(list[0], &values[5]);
  EXPECT_EQ(list[1], nullptr);
  EXPECT_EQ(list[2], &values[0]);
}

}  // namespace
