// Tests - the record of one element line and its properties.
#include <cstring>

#include <gtest/gtest.h>

#include "PlyTokens.h"
#include "header/plyElement.h"

TEST(plyElement, StartsWithACopiedNameNoCountAndRoomForEightProperties) {
  char word[] = "vertex";
  ParserPly::plyElement element(word);
  std::strcpy(word, "face");
  EXPECT_STREQ(element.name, "vertex");
  EXPECT_EQ(element.count, 0);
  EXPECT_EQ(element.properties.CountItems(), 0);
  EXPECT_EQ(element.properties.alloc, 8);
  EXPECT_EQ(element.properties.grow, 4);
}

TEST(plyElement, ReleasesItsPropertiesWithItself) {
  // The sanitizer build's leak check sees a property left behind.
  auto* element = new ParserPly::plyElement("face");
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(element->properties.AddItem(new plyProperty(-1, "p", TOKEN_FLOAT)));
  EXPECT_EQ(element->properties.CountItems(), 12);
  delete element;
}
