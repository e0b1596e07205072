// Tests - the widths of values and lists in binary data.
#include <cstdint>

#include <gtest/gtest.h>

#include "PlyTokens.h"
#include "plyProperty.h"
#include "reader/ParserPly.h"

namespace {

TEST(TypeSize, WidthOfEveryCode) {
  struct {
    std::int32_t type;
    std::int32_t size;
  } const cases[] = {
      {TOKEN_CHAR, 1},       {TOKEN_UCHAR, 1},      {TOKEN_SHORT, 2},      {TOKEN_USHORT, 2},
      {TOKEN_INT, 4},        {TOKEN_UINT, 4},       {TOKEN_FLOAT, 4},      {TOKEN_DOUBLE, 8},
      {TOKEN_LIST, 1},       {TOKEN_END_HEADER, 16}, {TOKEN_IDENTIFIER, 16}, {TOKEN_NUMBER, 32},
      // Below the list code there is no meaningful width.
      {TOKEN_PROPERTY, 0},   {TOKEN_PLY, 0},        {-1, 0},               {0, 0},
      {INT32_MIN, 0},        {INT32_MAX, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(ParserPly::TypeSize(c.type), c.size);
  }
}

TEST(ListSize, ItemWidthTimesCount) {
  struct {
    std::int32_t countType;
    std::int32_t type;
    std::int32_t count;
    std::int64_t size;
  } const cases[] = {
      {-1, TOKEN_SHORT, 5, -1},  // a scalar
      {TOKEN_UCHAR, TOKEN_SHORT, 5, 10},
      {TOKEN_UCHAR, TOKEN_FLOAT, 3, 12},
      {TOKEN_UCHAR, TOKEN_INT, 0, 0},
      {TOKEN_INT, TOKEN_INT, -4, 0},  // a negative count is no items
      {TOKEN_INT, TOKEN_IDENTIFIER, 3, 48},
      {TOKEN_INT, TOKEN_ELEMENT, 3, 0},
      // The product does not wrap at 32 bits.
      {TOKEN_UINT, TOKEN_DOUBLE, INT32_MAX, 8 * std::int64_t(INT32_MAX)},
      {TOKEN_UINT, TOKEN_NUMBER, INT32_MAX, 32 * std::int64_t(INT32_MAX)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.countType << " " << c.type << " " << c.count);
    EXPECT_EQ(ParserPly::ListSize(plyProperty(c.countType, "p", c.type), c.count), c.size);
  }
}

}  // namespace
