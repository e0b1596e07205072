// Tests - single values decoded into floats and integers, from ASCII words and binary bytes.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "BodyReader.h"
#include "PlyTokens.h"
#include "plyProperty.h"

namespace {

// What the reads leave in a variable they do not write.
constexpr float kUntouchedFloat = -777.25f;
constexpr std::int32_t kUntouchedInt = -777;

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// One value: ReadProperty's float, ReadValue's integer and the bytes each
// takes. ASCII data is text from the value on; binary data is the value's
// bytes, most significant first, followed in the input by a marker byte
// unless the value is cut off by the end of the input.
struct DecodeCase {
  const char* label;
  std::int32_t type;
  std::string data;
  float asFloat;
  std::int32_t asInt;
  std::uint64_t consumed;
  bool cutOff = false;
};

const DecodeCase asciiCases[] = {
    // Integer types scan as "%d", whatever their signedness.
    {"negative", TOKEN_INT, "-3 7", -3.0f, -3, 3},
    {"plus sign", TOKEN_SHORT, "+12\n", 12.0f, 12, 4},
    {"stops at a letter", TOKEN_INT, "12abc 1", 12.0f, 12, 6},
    {"stops at the point", TOKEN_UCHAR, "2.5 1", 2.0f, 2, 4},
    {"unsigned type, signed word", TOKEN_UCHAR, "-1 ", -1.0f, -1, 3},
    {"hexadecimal is 0", TOKEN_INT, "0x10 ", 0.0f, 0, 5},
    {"whitespace before the word", TOKEN_INT, " \t\r\n 42\t9", 42.0f, 42, 8},
    {"last word, no line end", TOKEN_INT, "5", 5.0f, 5, 1},
    {"int above the range", TOKEN_INT, "2147483648", 2147483648.0f, INT32_MAX, 10},
    {"uint above the range", TOKEN_UINT, "4294967295 ", 2147483648.0f, INT32_MAX, 11},
    {"far below the range", TOKEN_INT, "-99999999999999999999 ", -2147483648.0f, INT32_MIN, 22},
    {"int exact past 2^24", TOKEN_INT, "16777217 ", 16777216.0f, 16777217, 9},
    {"no number", TOKEN_INT, "abc 5", 0.0f, kUntouchedInt, 4},
    {"bare sign", TOKEN_INT, "- 5", 0.0f, kUntouchedInt, 2},
    {"end of input", TOKEN_INT, "", 0.0f, kUntouchedInt, 0},
    {"only whitespace left", TOKEN_INT, " \n ", 0.0f, kUntouchedInt, 3},
    // A code that is no type still reads one word, as an integer.
    {"identifier type", TOKEN_IDENTIFIER, "6 ", 6.0f, 6, 2},
    {"keyword below list", TOKEN_ELEMENT, "7.5 ", 7.0f, 7, 4},
    {"list as a type", TOKEN_LIST, "-8 ", -8.0f, -8, 3},
    // Floating-point types: a correctly rounded double, then the nearest
    // float; integers truncate toward zero.
    {"exponent", TOKEN_FLOAT, "1e3 ", 1000.0f, 1000, 4},
    {"nearest float", TOKEN_FLOAT, "0.1 ", 0.1f, 0, 4},
    {"truncates down", TOKEN_DOUBLE, "2.9 ", 2.9f, 2, 4},
    {"truncates up", TOKEN_DOUBLE, "-2.9 ", -2.9f, -2, 5},
    {"point first", TOKEN_FLOAT, ".5 ", 0.5f, 0, 3},
    {"point last", TOKEN_FLOAT, "7. ", 7.0f, 7, 3},
    {"signed exponent", TOKEN_FLOAT, "-.5e+1 ", -5.0f, -5, 7},
    {"exponent without digits", TOKEN_FLOAT, "4e ", 4.0f, 4, 3},
    {"stops at a letter", TOKEN_FLOAT, "1.5kg ", 1.5f, 1, 6},
    {"negative zero", TOKEN_FLOAT, "-0.0 ", -0.0f, 0, 5},
    {"hexadecimal", TOKEN_FLOAT, "0x1.8p4 ", 24.0f, 24, 8},
    {"infinity", TOKEN_FLOAT, "inf ", kInf, INT32_MAX, 4},
    {"negative infinity", TOKEN_DOUBLE, "-Infinity ", -kInf, INT32_MIN, 10},
    {"not a number", TOKEN_FLOAT, "nan ", kNaN, 0, 4},
    {"beyond float", TOKEN_DOUBLE, "1e40 ", kInf, INT32_MAX, 5},
    {"below float", TOKEN_FLOAT, "1e-50 ", 0.0f, 0, 6},
    {"beyond int", TOKEN_FLOAT, "3e9 ", 3e9f, INT32_MAX, 4},
    {"below int", TOKEN_FLOAT, "-3e9 ", -3e9f, INT32_MIN, 5},
    {"lowest int, truncated", TOKEN_DOUBLE, "-2147483648.9 ", -2147483648.0f, INT32_MIN, 14},
    {"largest int, truncated", TOKEN_DOUBLE, "2147483647.9 ", 2147483648.0f, INT32_MAX, 13},
    // Just above the midpoint of 1 and the next float: the nearest double is
    // the midpoint itself, which rounds to even. A direct float scan gives
    // the next float instead.
    {"rounded twice", TOKEN_FLOAT, "1.00000005960464477550 ", 1.0f, 1, 23},
    {"no number", TOKEN_FLOAT, "x1 5", 0.0f, 0, 3},
    {"bare point", TOKEN_DOUBLE, ". 5", 0.0f, 0, 2},
    {"end of input", TOKEN_DOUBLE, "", 0.0f, 0, 0},
};

const DecodeCase binaryCases[] = {
    {"char all bits", TOKEN_CHAR, Hex("FF"), -1.0f, -1, 1},
    {"uchar all bits", TOKEN_UCHAR, Hex("FF"), 255.0f, 255, 1},
    {"char largest", TOKEN_CHAR, Hex("7F"), 127.0f, 127, 1},
    {"short sign bit", TOKEN_SHORT, Hex("80 00"), -32768.0f, -32768, 2},
    {"ushort sign bit", TOKEN_USHORT, Hex("80 00"), 32768.0f, 32768, 2},
    {"short", TOKEN_SHORT, Hex("01 02"), 258.0f, 258, 2},
    {"int all bits", TOKEN_INT, Hex("FF FF FF FF"), -1.0f, -1, 4},
    {"int past 2^24", TOKEN_INT, Hex("01 00 00 01"), 16777216.0f, 16777217, 4},
    {"uint all bits", TOKEN_UINT, Hex("FF FF FF FF"), 4294967296.0f, INT32_MAX, 4},
    {"uint sign bit", TOKEN_UINT, Hex("80 00 00 00"), 2147483648.0f, INT32_MAX, 4},
    {"uint largest int", TOKEN_UINT, Hex("7F FF FF FF"), 2147483648.0f, INT32_MAX, 4},
    {"uint", TOKEN_UINT, Hex("01 02 03 04"), 16909060.0f, 16909060, 4},
    {"float one", TOKEN_FLOAT, Hex("3F 80 00 00"), 1.0f, 1, 4},
    {"float truncates up", TOKEN_FLOAT, Hex("C0 3A E1 48"), -2.92f, -2, 4},
    {"float 2^32", TOKEN_FLOAT, Hex("4F 80 00 00"), 4294967296.0f, INT32_MAX, 4},
    {"float -2^31", TOKEN_FLOAT, Hex("CF 00 00 00"), -2147483648.0f, INT32_MIN, 4},
    {"float infinity", TOKEN_FLOAT, Hex("FF 80 00 00"), -kInf, INT32_MIN, 4},
    {"float NaN", TOKEN_FLOAT, Hex("7F C0 00 00"), kNaN, 0, 4},
    {"float NaN payload kept", TOKEN_FLOAT, Hex("FF 80 00 01"), FloatFromBits(0xFF800001u), 0, 4},
    {"double truncates down", TOKEN_DOUBLE, Hex("40 0F EB 85 1E B8 51 EC"), 3.99f, 3, 8},
    {"double beyond float", TOKEN_DOUBLE, Hex("7E 37 E4 3C 88 00 75 9C"), kInf, INT32_MAX, 8},
    {"double lowest int", TOKEN_DOUBLE, Hex("C1 E0 00 00 00 1C CC CD"), -2147483648.0f, INT32_MIN, 8},
    {"double below int", TOKEN_DOUBLE, Hex("C1 E0 00 00 00 20 00 00"), -2147483648.0f, INT32_MIN, 8},
    {"double largest int", TOKEN_DOUBLE, Hex("41 DF FF FF FF F9 99 9A"), 2147483648.0f, INT32_MAX, 8},
    // The list code falls in the char group and reads signed.
    {"list as a type", TOKEN_LIST, Hex("FF"), -1.0f, -1, 1},
    // Codes outside the groups read nothing and write nothing.
    {"end_header as a type", TOKEN_END_HEADER, "", kUntouchedFloat, kUntouchedInt, 0},
    {"identifier type", TOKEN_IDENTIFIER, "", kUntouchedFloat, kUntouchedInt, 0},
    {"number type", TOKEN_NUMBER, "", kUntouchedFloat, kUntouchedInt, 0},
    {"keyword below list", TOKEN_ELEMENT, "", kUntouchedFloat, kUntouchedInt, 0},
    {"scalar count code", -1, "", kUntouchedFloat, kUntouchedInt, 0},
    // A value cut off by the end of the input reads as zero.
    {"int cut off", TOKEN_INT, Hex("12 34"), 0.0f, 0, 2, true},
    {"double cut off", TOKEN_DOUBLE, Hex("40 0F EB"), 0.0f, 0, 3, true},
    {"char at the end", TOKEN_CHAR, "", 0.0f, 0, 0, true},
};

// Decodes the value through both reads, each from a fresh reader.
void ExpectDecodes(PlyEncoding encoding, const DecodeCase& c, const std::string& body) {
  SCOPED_TRACE(std::string(EncodingName(encoding)) + ": " + c.label);
  plyProperty scalar(-1, "value", c.type);
  {
    BodyReader in(encoding, body);
    float value = kUntouchedFloat;
    in.reader.ReadProperty(scalar, value);
    EXPECT_TRUE(SameFloat(value, c.asFloat)) << "ReadProperty gave " << value << ", not " << c.asFloat;
    EXPECT_EQ(in.Consumed(), c.consumed);
    if (encoding != PlyEncoding::Ascii && !c.cutOff) {
      EXPECT_EQ(in.NextByte(), 0xAB);
    }
  }
  {
    BodyReader in(encoding, body);
    std::int32_t value = kUntouchedInt;
    in.reader.ReadValue(c.type, value);
    EXPECT_EQ(value, c.asInt);
    EXPECT_EQ(in.Consumed(), c.consumed);
  }
}

TEST(ValueDecoding, AsciiWords) {
  for (const DecodeCase& c : asciiCases) ExpectDecodes(PlyEncoding::Ascii, c, c.data);
}

TEST(ValueDecoding, BinaryValuesInBothByteOrders) {
  for (const DecodeCase& c : binaryCases) {
    std::string marker = c.cutOff ? "" : "\xAB";
    ExpectDecodes(PlyEncoding::BigEndian, c, c.data + marker);
    ExpectDecodes(PlyEncoding::LittleEndian, c, std::string(c.data.rbegin(), c.data.rend()) + marker);
  }
}

// Little-endian files store 1.0 as 00 00 80 3F; those bytes in a big-endian
// file are a tiny subnormal.
TEST(ValueDecoding, ByteOrderComesFromTheHeader) {
  plyProperty x(-1, "x", TOKEN_FLOAT);
  float little = 0, big = 0;
  BodyReader le(PlyEncoding::LittleEndian, Hex("00 00 80 3F"));
  le.reader.ReadProperty(x, little);
  BodyReader be(PlyEncoding::BigEndian, Hex("00 00 80 3F"));
  be.reader.ReadProperty(x, big);
  EXPECT_EQ(little, 1.0f);
  EXPECT_GT(big, 0.0f);
  EXPECT_LT(big, 1e-38f);
}

TEST(ValueDecoding, SuccessiveValuesReadInOrder) {
  for (PlyEncoding encoding : {PlyEncoding::Ascii, PlyEncoding::BigEndian, PlyEncoding::LittleEndian}) {
    SCOPED_TRACE(EncodingName(encoding));
    PlyWriter values(encoding);
    values.Put("float", 1.5).Put("uchar", 200).Put("double", -0.25).EndLine().Put("int", -70000);
    BodyReader in(encoding, values.Body());
    float x = 0, z = 0;
    std::int32_t red = 0, index = 0;
    in.reader.ReadProperty(plyProperty(-1, "x", TOKEN_FLOAT), x);
    in.reader.ReadValue(TOKEN_UCHAR, red);
    in.reader.ReadProperty(plyProperty(-1, "z", TOKEN_DOUBLE), z);
    in.reader.ReadValue(TOKEN_INT, index);
    EXPECT_EQ(x, 1.5f);
    EXPECT_EQ(red, 200);
    EXPECT_EQ(z, -0.25f);
    EXPECT_EQ(index, -70000);
    EXPECT_EQ(in.Consumed(), values.Body().size());
  }
}

TEST(ValueDecoding, ListHandedToReadPropertyIsRefused) {
  for (PlyEncoding encoding : {PlyEncoding::Ascii, PlyEncoding::LittleEndian}) {
    SCOPED_TRACE(EncodingName(encoding));
    BodyReader in(encoding, PlyWriter(encoding).Put("uchar", 3).Body());
    // Silencing the reader's output stream does not hide the line.
    in.output.SetSilent(true);
    float value = kUntouchedFloat;
    testing::internal::CaptureStdout();
    in.reader.ReadProperty(plyProperty(TOKEN_UCHAR, "vertex_indices", TOKEN_INT), value);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "*** error ParserPly::ReadProperty float\n");
    EXPECT_EQ(value, kUntouchedFloat);
    EXPECT_EQ(in.Consumed(), 0u);
  }
}

}  // namespace
