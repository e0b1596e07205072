// Tests - the record of one property line.
#include <cstring>

#include <gtest/gtest.h>

#include "PlyTokens.h"
#include "header/plyProperty.h"

// Checks that a property stores both types as given, copies its name, and is a list for every
// tested count type but -1.
TEST(plyProperty, IsAListWheneverACountTypeIsSet) {
  struct ListCase {
    std::int32_t countType;
    bool isList;
  };
  // 0 and -2 make lists too, so testing for a positive or non-negative count type instead of
  // comparing with -1 would fail here.
  const ListCase cases[] = {{-1, false}, {TOKEN_UCHAR, true}, {TOKEN_IDENTIFIER, true}, {0, true}, {-2, true}};
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.countType);
    plyProperty property(c.countType, "p", TOKEN_INT);
    EXPECT_EQ(property.IsList(), c.isList);
    EXPECT_EQ(property.countType, c.countType);
    EXPECT_EQ(property.type, TOKEN_INT);
  }
}

TEST(plyProperty, KeepsItsOwnCopyOfTheName) {
  char word[] = "vertex_indices";
  plyProperty property(TOKEN_UCHAR, word, TOKEN_INT);
  std::strcpy(word, "changed");
  EXPECT_STREQ(property.name, "vertex_indices");
  EXPECT_NE(property.name, word);
}
