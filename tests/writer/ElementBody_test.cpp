// Tests - an element's body written from its columns: bytes in both byte orders, shortest ASCII text,
// lists and their count types, the same bytes on any number of threads.
#include "ElementBody.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace ostrel::writing;

// Writes the element into a memory stream and returns the bytes. The stream's pointer and size are
// only sure to be current after a flush or close, so the string is made after fclose. The buffer
// then belongs to the caller, who frees it.
std::string Body(const ElementView& element, BodyEncoding encoding, unsigned threads = 0) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&data, &size);
  EXPECT_TRUE(WriteElementBody(element, encoding, out, threads));
  std::fclose(out);
  // The size is passed along because a binary body may hold zero bytes, which would end a plain C
  // string early.
  std::string bytes(data, size);
  std::free(data);
  return bytes;
}

// The view points into the vector and copies nothing, so the vector must outlive it and must not
// be resized meanwhile. Nothing checks that T matches the value type: the caller must pair them.
template <typename T>
ColumnView Scalar(ValueType type, const std::vector<T>& values) {
  ColumnView column;
  column.type = type;
  column.values = reinterpret_cast<const unsigned char*>(values.data());
  return column;
}

// The offsets number one more than the lists: list i takes the items from offsets[i] up to
// offsets[i + 1], and two equal offsets make an empty list. Both vectors must outlive the view.
template <typename T>
ColumnView List(ValueType countType, ValueType type, const std::vector<T>& items,
                const std::vector<std::uint64_t>& offsets) {
  ColumnView column = Scalar(type, items);
  column.countType = countType;
  column.offsets = offsets.data();
  return column;
}

TEST(WriteElementBody, EveryTypeInBothByteOrders) {
  // The signed values are -2 at each width, and the wider unsigned ones have bytes that all
  // differ, so a wrong width or byte order changes the output.
  const std::vector<std::int8_t> c = {-2};
  const std::vector<std::uint8_t> uc = {0xFE};
  const std::vector<std::int16_t> s = {-2};
  const std::vector<std::uint16_t> us = {0x1234};
  const std::vector<std::int32_t> i = {-2};
  const std::vector<std::uint32_t> ui = {0x12345678};
  const std::vector<float> f = {1.0f};
  const std::vector<double> d = {-2.0};
  ElementView element;
  element.count = 1;
  element.columns = {Scalar(VALUE_CHAR, c),    Scalar(VALUE_UCHAR, uc), Scalar(VALUE_SHORT, s),
                     Scalar(VALUE_USHORT, us), Scalar(VALUE_INT, i),    Scalar(VALUE_UINT, ui),
                     Scalar(VALUE_FLOAT, f),   Scalar(VALUE_DOUBLE, d)};
  // The length is given because the text holds zero bytes: 1 + 1 + 2 + 2 + 4 + 4 + 4 + 8 = 26.
  EXPECT_EQ(Body(element, BODY_BINARY_LITTLE_ENDIAN),
            std::string("\xFE\xFE\xFE\xFF\x34\x12\xFE\xFF\xFF\xFF\x78\x56\x34\x12\x00\x00\x80\x3F"
                        "\x00\x00\x00\x00\x00\x00\x00\xC0",
                        26));
  // 1.0f has the bits 3F800000 and -2.0 the bits C000000000000000, here with the highest byte
  // first. The one-byte values are the same in both orders.
  EXPECT_EQ(Body(element, BODY_BINARY_BIG_ENDIAN),
            std::string("\xFE\xFE\xFF\xFE\x12\x34\xFF\xFF\xFF\xFE\x12\x34\x56\x78\x3F\x80\x00\x00"
                        "\xC0\x00\x00\x00\x00\x00\x00\x00",
                        26));
  // The one-byte types are written as numbers, not characters: 0xFE is 254 as a uchar and -2 as a
  // char.
  EXPECT_EQ(Body(element, BODY_ASCII), "-2 254 -2 4660 -2 305419896 1 -2\n");
}

TEST(WriteElementBody, AsciiFloatsAndDoublesAreTheShortestTextOfTheirBits) {
  // 0.1f must be shortened as a float: widened to a double first, it would need
  // 0.10000000149011612 to read back the same.
  const std::vector<float> f = {0.1f, 16777216.0f, FLT_TRUE_MIN, -0.0f, INFINITY, -INFINITY};
  const std::vector<double> d = {0.1, 4100000.123456789, DBL_TRUE_MIN, 1e300, -0.0, 5e-324};
  ElementView element;
  element.count = 6;
  element.columns = {Scalar(VALUE_FLOAT, f), Scalar(VALUE_DOUBLE, d)};
  const std::string text = Body(element, BODY_ASCII);
  // The smallest float is about 1.4e-45, yet 1e-45 is enough, since no other float is nearer to
  // it. DBL_TRUE_MIN and 5e-324 are the same double, hence the same word on two lines.
  EXPECT_EQ(text, "0.1 0.1\n16777216 4100000.123456789\n1e-45 5e-324\n-0 1e+300\ninf -0\n-inf 5e-324\n");
  // Each word reads back to the same bits.
  const char* at = text.c_str();
  for (std::size_t k = 0; k < f.size(); ++k) {
    char* end;
    // The float is read with strtof, at its own precision. Both functions skip leading white
    // space, so the spaces and line feeds between the words need no handling.
    const float fv = std::strtof(at, &end);
    const double dv = std::strtod(end, &end);
    // Bits are compared rather than values, because -0 == 0 would hide a lost sign.
    EXPECT_EQ(std::memcmp(&fv, &f[k], 4), 0) << k;
    EXPECT_EQ(std::memcmp(&dv, &d[k], 8), 0) << k;
    at = end;
  }
}

TEST(WriteElementBody, ListsTakeTheirCountTypeAndEmptyListsAreKept) {
  const std::vector<std::int32_t> items = {7, 8, 9, -1};
  // Three lists: 7 8 9, then none, then -1.
  const std::vector<std::uint64_t> offsets = {0, 3, 3, 4};
  const std::vector<std::uint8_t> flags = {1, 2, 3};
  ElementView element;
  element.count = 3;
  element.columns = {Scalar(VALUE_UCHAR, flags), List(VALUE_USHORT, VALUE_INT, items, offsets)};
  EXPECT_EQ(Body(element, BODY_ASCII), "1 3 7 8 9\n2 0\n3 1 -1\n");
  // The instances take 1 + 2 + 12, 1 + 2 and 1 + 2 + 4 bytes, 25 in all. The empty list still
  // writes its count of 0.
  EXPECT_EQ(Body(element, BODY_BINARY_BIG_ENDIAN),
            std::string("\x01\x00\x03\x00\x00\x00\x07\x00\x00\x00\x08\x00\x00\x00\x09"
                        "\x02\x00\x00"
                        "\x03\x00\x01\xFF\xFF\xFF\xFF",
                        25));
  // A float count is written as the number.
  element.columns[1].countType = VALUE_FLOAT;
  EXPECT_EQ(Body(element, BODY_ASCII), "1 3 7 8 9\n2 0\n3 1 -1\n");
  // After the flag byte comes the count 3 as a float, bits 40400000, lowest byte first.
  EXPECT_EQ(Body(element, BODY_BINARY_LITTLE_ENDIAN).substr(0, 5), std::string("\x01\x00\x00\x40\x40", 5));
}

// Lists stored one record after another: an int32 count, then the items.
std::uint64_t RecordItems(const void* owner, std::uint64_t i, const unsigned char** first) {
  const auto* records = static_cast<const std::vector<std::vector<std::int32_t>>*>(owner);
  // The owner comes back as the untyped pointer set in the view, so it must point to this very
  // type. Each record needs at least its count. For the record {0}, the item pointer is one past
  // the end, which is valid to form but not to read; the returned count of 0 says there is nothing
  // there.
  const std::vector<std::int32_t>& record = (*records)[i];
  *first = reinterpret_cast<const unsigned char*>(record.data() + 1);
  return std::uint64_t(record[0]);
}

TEST(WriteElementBody, StridedValuesAndListsFoundOneByOneGiveTheSameBytes) {
  // x y z of two points, interleaved with a fourth float that is not written.
  const std::vector<float> points = {1, 2, 3, 99, 4, 5, 6, 99};
  const std::vector<std::vector<std::int32_t>> records = {{3, 0, 1, 2}, {0}};
  ElementView strided;
  strided.count = 2;
  for (int k = 0; k < 3; ++k) {
    ColumnView column = Scalar(VALUE_FLOAT, points);
    // The values are addressed in bytes: 4 * k picks x, y or z within the first point, and a
    // stride of 16 steps over four floats to the next point. A wrong step would bring a 99 or
    // another coordinate into the output.
    column.values += 4 * k;
    column.stride = 16;
    strided.columns.push_back(column);
  }
  ColumnView list;
  list.type = VALUE_INT;
  list.countType = VALUE_UCHAR;
  // This list sets no values or offsets. The writer gets each instance's items by calling the
  // function with this owner.
  list.owner = &records;
  list.itemsOf = RecordItems;
  strided.columns.push_back(list);

  const std::vector<float> xs = {1, 4}, ys = {2, 5}, zs = {3, 6};
  const std::vector<std::int32_t> items = {0, 1, 2};
  const std::vector<std::uint64_t> offsets = {0, 3, 3};
  ElementView packed;
  packed.count = 2;
  packed.columns = {Scalar(VALUE_FLOAT, xs), Scalar(VALUE_FLOAT, ys), Scalar(VALUE_FLOAT, zs),
                    List(VALUE_UCHAR, VALUE_INT, items, offsets)};
  for (BodyEncoding encoding : {BODY_ASCII, BODY_BINARY_LITTLE_ENDIAN, BODY_BINARY_BIG_ENDIAN})
    EXPECT_EQ(Body(strided, encoding), Body(packed, encoding)) << encoding;
  EXPECT_EQ(Body(strided, BODY_ASCII), "1 2 3 3 0 1 2\n4 5 6 0\n");
  // Without the list, column by column.
  strided.columns.pop_back();
  packed.columns.pop_back();
  EXPECT_EQ(Body(strided, BODY_BINARY_BIG_ENDIAN), Body(packed, BODY_BINARY_BIG_ENDIAN));
}

// Values kept elsewhere, as doubles, handed over as floats a piece at a time.
void GatherHalves(const void* owner, std::uint64_t first, std::uint64_t n, unsigned char* out) {
  // The place in the source counts from the element's start, first + i, but the place in the
  // output counts from the piece's start, 4 * i. Mixing them up would only show in pieces after
  // the first. The bytes are copied because the output pointer promises no alignment for floats.
  const auto* doubles = static_cast<const std::vector<double>*>(owner);
  for (std::uint64_t i = 0; i < n; ++i) {
    const float value = float((*doubles)[first + i] / 2);
    std::memcpy(out + 4 * i, &value, 4);
  }
}

TEST(WriteElementBody, GatheredValuesGiveTheSameBytesOnAnyThreads) {
  const std::size_t n = 200000;
  std::vector<double> doubles(n);
  std::vector<float> halves(n);
  // The packed column is computed with the same expression as the gathering function, so both must
  // give identical bits.
  for (std::size_t i = 0; i < n; ++i) doubles[i] = double(i) * 0.75, halves[i] = float(doubles[i] / 2);
  ColumnView gathered;
  gathered.type = VALUE_FLOAT;
  gathered.owner = &doubles;
  gathered.gather = GatherHalves;
  ElementView element, packed;
  element.count = packed.count = n;
  element.columns = {gathered};
  packed.columns = {Scalar(VALUE_FLOAT, halves)};
  for (BodyEncoding encoding : {BODY_ASCII, BODY_BINARY_LITTLE_ENDIAN, BODY_BINARY_BIG_ENDIAN}) {
    // The packed column written on one thread is the reference for the gathered one, on one thread
    // and on six.
    const std::string expected = Body(packed, encoding, 1);
    EXPECT_EQ(Body(element, encoding, 1), expected) << encoding;
    EXPECT_EQ(Body(element, encoding, 6), expected) << encoding;
  }
  // Into memory, as a mapped file is written.
  const BinaryLayout layout = LayBinaryBody(element);
  // PutBinaryBody gets only a bare pointer, so the room must be there beforehand: the layout gives
  // the size, 200,000 floats of 4 bytes.
  std::string bytes(layout.Bytes(), '\0');
  PutBinaryBody(element, layout, BODY_BINARY_BIG_ENDIAN, reinterpret_cast<unsigned char*>(&bytes[0]));
  EXPECT_EQ(bytes, Body(packed, BODY_BINARY_BIG_ENDIAN));
}

TEST(WriteElementBody, InstancesWithoutValuesWriteNothing) {
  ElementView element;
  // With no columns, ASCII must not even write five bare line feeds.
  element.count = 5;
  EXPECT_EQ(Body(element, BODY_ASCII), "");
  EXPECT_EQ(Body(element, BODY_BINARY_LITTLE_ENDIAN), "");
}

TEST(WriteElementBody, TheBytesDoNotDependOnTheThreads) {
  // Enough instances for many pieces, with lists of varying length.
  const std::size_t n = 300000;
  std::vector<float> xs(n);
  std::vector<double> ys(n);
  std::vector<std::uint64_t> offsets(n + 1);
  std::vector<std::uint32_t> items;
  for (std::size_t i = 0; i < n; ++i) {
    xs[i] = float(i) * 0.37f;
    ys[i] = 4.1e6 + double(i) * 1e-3;
    // The offset is taken before the items are added, so it marks where list i starts. The lengths
    // run 0, 1, 2, 3, 4 and repeat; list 3, for example, holds 21, 22 and 23.
    offsets[i] = items.size();
    for (std::size_t k = 0; k < i % 5; ++k) items.push_back(std::uint32_t(i * 7 + k));
  }
  // The closing offset ends the last list.
  offsets[n] = items.size();
  ElementView element;
  element.count = n;
  element.columns = {Scalar(VALUE_FLOAT, xs), List(VALUE_UCHAR, VALUE_UINT, items, offsets),
                     Scalar(VALUE_DOUBLE, ys)};
  for (BodyEncoding encoding : {BODY_ASCII, BODY_BINARY_LITTLE_ENDIAN, BODY_BINARY_BIG_ENDIAN}) {
    SCOPED_TRACE(encoding);
    // One thread's output is the reference; the pieces of the other runs must join in the same
    // order, although their sizes vary with the lists and the text.
    const std::string one = Body(element, encoding, 1);
    EXPECT_EQ(Body(element, encoding, 7), one);
    EXPECT_EQ(Body(element, encoding, 0), one);
  }
  // Without lists, column by column.
  element.columns.erase(element.columns.begin() + 1);
  const std::string one = Body(element, BODY_BINARY_BIG_ENDIAN, 1);
  // Without the list each instance takes 4 + 8 = 12 bytes. The size is asserted first because the
  // code below reads at a fixed place.
  ASSERT_EQ(one.size(), n * 12);
  EXPECT_EQ(Body(element, BODY_BINARY_BIG_ENDIAN, 5), one);
  std::uint32_t bits;
  // Instance 10 starts at byte 120 with its float, highest byte first, and the swap turns it into
  // the order of a little-endian machine. This checks the place against the source value, which
  // comparing two outputs with each other cannot do.
  std::memcpy(&bits, one.data() + 12 * 10, 4);
  float x10;
  bits = __builtin_bswap32(bits);
  std::memcpy(&x10, &bits, 4);
  EXPECT_EQ(x10, xs[10]);
}

}  // namespace
