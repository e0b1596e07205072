// Tests - passing over the data of properties that are not kept.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "BodyReader.h"
#include "PlyTokens.h"
#include "plyProperty.h"

namespace {

// Codes that name no type behave differently by encoding: ASCII still reads one word for them,
// while binary reads nothing. The case table for such codes therefore runs over the binary
// encodings alone.
const PlyEncoding allEncodings[] = {PlyEncoding::Ascii, PlyEncoding::BigEndian, PlyEncoding::LittleEndian};
const PlyEncoding binaryEncodings[] = {PlyEncoding::BigEndian, PlyEncoding::LittleEndian};

// A property and the values its data holds, written in each encoding; the
// value behind it must read intact once the property has been skipped.
struct SkipCase {
  const char* label;
  // -1 marks a scalar; any other code here is the type of a list's count.
  std::int32_t countType;
  std::int32_t type;
  // Each pair is a type name as PlyWriter::Put takes it and a number. For a list the count comes
  // first, as it does in the data.
  std::vector<std::pair<const char*, double>> values;
};

// A count is read as an integer, so 2.75 truncates to 2 and exactly two uchars follow it. The
// count of -1 stands for no items, so only its own byte is passed over in binary.
const SkipCase writtenCases[] = {
    {"float scalar", -1, TOKEN_FLOAT, {{"float", 2.5}}},
    {"double scalar", -1, TOKEN_DOUBLE, {{"double", -1e300}}},
    {"uchar scalar", -1, TOKEN_UCHAR, {{"uchar", 255}}},
    {"floats behind a uchar count", TOKEN_UCHAR, TOKEN_FLOAT, {{"uchar", 3}, {"float", 1}, {"float", 2}, {"float", 3}}},
    {"empty list", TOKEN_UCHAR, TOKEN_INT, {{"uchar", 0}}},
    {"shorts behind an int count", TOKEN_INT, TOKEN_SHORT, {{"int", 2}, {"short", -5}, {"short", 7}}},
    {"double behind a ushort count", TOKEN_USHORT, TOKEN_DOUBLE, {{"ushort", 1}, {"double", 0.125}}},
    {"negative count", TOKEN_CHAR, TOKEN_INT, {{"char", -1}}},
    {"floating-point count", TOKEN_FLOAT, TOKEN_UCHAR, {{"float", 2.75}, {"uchar", 1}, {"uchar", 2}}},
};

TEST(SkipProperty, PassesOverExactlyTheDataInEveryEncoding) {
  for (PlyEncoding encoding : allEncodings) {
    for (const SkipCase& c : writtenCases) {
      SCOPED_TRACE(std::string(EncodingName(encoding)) + ": " + c.label);
      PlyWriter data(encoding);
      for (const auto& value : c.values) data.Put(value.first, value.second);
      // The length is taken before the 99 goes in, so it covers the property's data alone.
      std::size_t skipped = data.Body().size();
      data.Put("int", 99);
      BodyReader in(encoding, data.Body());
      in.reader.SkipProperty(plyProperty(c.countType, "p", c.type));
      EXPECT_EQ(in.Consumed(), skipped);
      std::int32_t next = 0;
      // Reading 99 shows that the skip stopped on a value boundary.
      in.reader.ReadValue(TOKEN_INT, next);
      EXPECT_EQ(next, 99);
    }
  }
}

TEST(SkipProperty, BinaryCodesOutsideTheTypes) {
  struct {
    const char* label;
    std::int32_t countType;
    std::int32_t type;
    std::string data;
    // Skipped bytes follow from the type's width: an identifier code is 16 wide, so two items
    // behind a one-byte count make 1 + 2 * 16 = 33. A keyword code is 0 wide.
    std::uint64_t consumed;
  } const cases[] = {
      {"identifier scalar", -1, TOKEN_IDENTIFIER, std::string(20, '\x01'), 16},
      {"keyword scalar", -1, TOKEN_ELEMENT, std::string(4, '\x01'), 0},
      // A count that reads nothing is 0 items.
      {"identifier count", TOKEN_IDENTIFIER, TOKEN_INT, std::string(4, '\x01'), 0},
      {"identifier items", TOKEN_UCHAR, TOKEN_IDENTIFIER, "\x02" + std::string(40, '\x01'), 33},
  };
  for (PlyEncoding encoding : binaryEncodings) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(EncodingName(encoding)) + ": " + c.label);
      BodyReader in(encoding, c.data);
      in.reader.SkipProperty(plyProperty(c.countType, "p", c.type));
      EXPECT_EQ(in.Consumed(), c.consumed);
    }
  }
}

// A count far beyond the data left ends the skip at the end of the input,
// without a step per claimed item.
TEST(SkipProperty, CountBeyondTheInputEndsAtTheEnd) {
  for (PlyEncoding encoding : allEncodings) {
    SCOPED_TRACE(EncodingName(encoding));
    PlyWriter data(encoding);
    // The count reads as INT32_MAX, yet only two doubles follow it.
    data.Put("uint", 4294967295.0).Put("double", 1).Put("double", 2);
    BodyReader in(encoding, data.Body());
    in.reader.SkipProperty(plyProperty(TOKEN_UINT, "p", TOKEN_DOUBLE));
    EXPECT_EQ(in.Consumed(), data.Body().size());
    EXPECT_TRUE(in.reader.Eof());
  }
}

TEST(SkipProperty, AsciiCountThatSpellsNoNumberIsNoItems) {
  BodyReader in(PlyEncoding::Ascii, "many 7 ");
  // The word "many" is consumed as the count. Were it taken for one item or more, the 7 would be
  // skipped too and the read below would not find it.
  in.reader.SkipProperty(plyProperty(TOKEN_UCHAR, "p", TOKEN_INT));
  std::int32_t next = 0;
  in.reader.ReadValue(TOKEN_INT, next);
  EXPECT_EQ(next, 7);
}

}  // namespace
