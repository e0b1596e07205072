// Tests - the owning pointer list: what it deletes, what it skips, and its order.
#include "CorvelPtrArray.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Each destruction adds one to a counter the test owns, so the number of deletes can be checked
// after the objects are gone; the counter must outlive them.
struct Counted {
  Counted(int* counter, int tag) : destroyed(counter), value(tag) {}
  ~Counted() { ++*destroyed; }
  int* destroyed;
  int value;
};

TEST(CorvelPtrArray, DeletesEveryItemHeldAndSkipsNulls) {
  int destroyed = 0;
  {
    CorvelPtrArray<Counted*> list(8, 4);
    list.AddItem(nullptr);
    for (int i = 0; i < 20; ++i) {
      list.AddItem(new Counted(&destroyed, i));
      if (i % 5 == 0) list.AddItem(nullptr);
    }
    list.AddItem(nullptr);
    // Nulls take slots too: one in front, twenty objects, four behind objects 0, 5, 10 and 15, one
    // at the end, 26 in all.
    EXPECT_EQ(list.CountItems(), 1 + 20 + 4 + 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(list[0], nullptr);
    EXPECT_EQ(list[1]->value, 0);
    EXPECT_EQ(list[2], nullptr);
    EXPECT_EQ(list[3]->value, 1);
  }
  EXPECT_EQ(destroyed, 20);
}

TEST(CorvelPtrArray, DeletingThroughTheBaseDeletesTheItems) {
  int destroyed = 0;
  CorvelPtrArray<Counted*>* list = new CorvelPtrArray<Counted*>(1, 1);
  list->AddItem(new Counted(&destroyed, 1));
  list->AddItem(new Counted(&destroyed, 2));
  CorvelPtrArrayBase* base = list;
  EXPECT_EQ(base->CountItems(), 2);
  EXPECT_EQ(static_cast<Counted*>((*base)[1])->value, 2);
  // The pointer has the base type, so the count reaches 2 only if this delete runs the derived
  // destructor.
  delete base;
  EXPECT_EQ(destroyed, 2);
}

}  // namespace
