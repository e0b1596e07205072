// Tests - the header grammar and its format, element and property lines.
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "PlyTokens.h"
#include "support/MemoryReader.h"

namespace {

// Declarations between "ply" and "end_header", and the echo they give.
struct EchoCase {
  // Must end in whitespace, because "end_header" is appended directly and would otherwise join the
  // last word.
  const char* declarations;
  // Compared whole, so an extra or missing line fails as well.
  const char* echo;
};

// Each case gets a reader of its own, so no record, format or echo carries over from the case
// before.
void ExpectEchoes(std::initializer_list<EchoCase> cases) {
  for (const EchoCase& c : cases) {
    SCOPED_TRACE(c.declarations);
    MemoryReader in(std::string("ply\n") + c.declarations + "end_header\n");
    EXPECT_EQ(in.ReadHeader(), STATUS_OK);
    EXPECT_EQ(in.Echo(), c.echo);
  }
}

// Has a scalar and a list property, an element with no instances and no properties, and two lines
// that leave no record. The cut test below relies on the text ending in "end_header" and one line
// feed.
const char cubeHeader[] =
    "ply\n"
    "format binary_little_endian 1.0\n"
    "comment made by hand\n"
    "obj_info generator\n"
    "element vertex 8\n"
    "property float x\n"
    "property float y\n"
    "property float z\n"
    "element face 6\n"
    "property list uchar int vertex_indices\n"
    "element edge 0\n"
    "end_header\n";

// Types are echoed by their printed names, not as spelled: "int" comes out as int32. The comment
// and obj_info lines leave no trace.
const char cubeEcho[] =
    "format: bin little endian, version 1\n"
    "8 vertex\n"
    "  x:float\n"
    "  y:float\n"
    "  z:float\n"
    "6 face\n"
    "  list, count:uchar, vertex_indices:int32\n"
    "0 edge\n";

// Needs in to have read cubeHeader. The ASSERT on each count guards the indexed reads after it,
// but it ends only this helper, not the test that called it.
void ExpectCubeRecords(const MemoryReader& in) {
  ASSERT_EQ(in.ElementCount(), 3);
  EXPECT_STREQ(in.Element(0).name, "vertex");
  EXPECT_EQ(in.Element(0).count, 8);
  ASSERT_EQ(in.Element(0).properties.CountItems(), 3);
  const char* axes[] = {"x", "y", "z"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(in.Property(0, i).name, axes[i]);
    EXPECT_EQ(in.Property(0, i).type, TOKEN_FLOAT);
    // A countType of -1 marks a scalar property. A list holds the type of its count there and the
    // type of its items in type.
    EXPECT_EQ(in.Property(0, i).countType, -1);
    EXPECT_FALSE(in.Property(0, i).IsList());
  }
  EXPECT_STREQ(in.Element(1).name, "face");
  EXPECT_EQ(in.Element(1).count, 6);
  ASSERT_EQ(in.Element(1).properties.CountItems(), 1);
  EXPECT_STREQ(in.Property(1, 0).name, "vertex_indices");
  EXPECT_EQ(in.Property(1, 0).countType, TOKEN_UCHAR);
  EXPECT_EQ(in.Property(1, 0).type, TOKEN_INT);
  EXPECT_TRUE(in.Property(1, 0).IsList());
  EXPECT_STREQ(in.Element(2).name, "edge");
  EXPECT_EQ(in.Element(2).count, 0);
  EXPECT_EQ(in.Element(2).properties.CountItems(), 0);
  // After the header the reader still points at the element declared last, and at the record in
  // the list itself, not at a copy.
  EXPECT_EQ(in.reader.currentElement, &in.Element(2));
}

}  // namespace

// The byte order starts as the opposite of what the header declares, so the little endian result
// can only come from the format line. The two bytes behind the header show that reading stops
// exactly at the data.
TEST(ReadHeader, ReadsTheDeclarationsIntoRecordsAndEchoesEachOne) {
  MemoryReader in(std::string(cubeHeader) + "\x01\x02");
  in.SetByteOrder(KAV_BIG_ENDIAN);
  EXPECT_EQ(in.ReadHeader(), STATUS_OK);
  EXPECT_EQ(in.Echo(), cubeEcho);
  ExpectCubeRecords(in);
  EXPECT_EQ(in.reader.format, TOKEN_BINARY_LITTLE_ENDIAN);
  EXPECT_EQ(in.reader.version, 1.0f);
  EXPECT_EQ(in.ByteOrder(), KAV_LITTLE_ENDIAN);
  EXPECT_EQ(in.NextByte(), 0x01);
}

// Silence must affect the echo alone, so the records are held to the same checks as in the test
// above.
TEST(ReadHeader, SilencedOutputMakesTheSameRecordsAndShowsNothing) {
  MemoryReader in(cubeHeader);
  in.output.SetSilent(true);
  EXPECT_EQ(in.ReadHeader(), STATUS_OK);
  EXPECT_EQ(in.Echo(), "");
  ExpectCubeRecords(in);
}

// Space, tab, CR and line feed are all passed over until the first word starts, and the header
// then reads as usual.
TEST(ReadHeader, WhitespaceBeforePlyIsSkipped) {
  MemoryReader in("\n\n \t\r\nply\nelement vertex 8\nend_header\n");
  EXPECT_EQ(in.ReadHeader(), STATUS_OK);
  EXPECT_EQ(in.Echo(), "8 vertex\n");
}

TEST(ReadHeader, InputWhoseFirstWordIsNotPlyIsRejectedWithoutReadingFurther) {
  struct NotPly {
    const char* bytes;
    int next;  // the byte after the first word, -1 for none
  };
  // The first word is taken together with the one whitespace byte that ends it, so
  // "plyfile\nformat" leaves 'f' as the next byte. The whole word has to match, in lower case:
  // "plyfile", "3ply" and "PLY" all fail.
  const NotPly cases[] = {
      {"", -1},
      {" \n\t\r\n", -1},
      {"plyfile\nformat ascii 1.0\nend_header\n", 'f'},
      {"3ply element v 1 end_header", 'e'},
      {"PLY\nend_header\n", 'e'},
      {"end_header\n", -1},
  };
  for (const NotPly& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    MemoryReader in(c.bytes);
    EXPECT_EQ(in.ReadHeader(), STATUS_NOT_PLY);
    EXPECT_EQ(in.Echo(), "");
    EXPECT_EQ(in.ElementCount(), 0);
    EXPECT_EQ(in.NextByte(), c.next);
  }
}

TEST(ReadHeader, EveryCutBeforeTheEndOfEndHeaderIsRejected) {
  const std::string header = cubeHeader;
  // The end of the input ends a word too, so a header cut right behind "end_header" is complete.
  // One byte less leaves "end_heade", a word that ends nothing, and the input runs out.
  const std::size_t complete = header.size() - 1;  // through "end_header", without its line feed
  for (std::size_t length = 0; length <= header.size(); ++length) {
    SCOPED_TRACE(length);
    MemoryReader in(header.substr(0, length));
    EXPECT_EQ(in.ReadHeader(), length < complete ? STATUS_NOT_PLY : STATUS_OK);
  }
}

// The one whitespace byte that ends the word is the header's, and so is the
// line feed of a CRLF line end; nothing more.
TEST(ReadHeader, DataBeginsRightAfterTheLineEndOfEndHeader) {
  struct Ending {
    const char* afterEndHeader;
    int next;  // the first byte read after the header, -1 for none
  };
  // Only a CR takes a second byte with it, and only a line feed: "\r\rX" leaves the second CR, and
  // "\t\nX" leaves the line feed. Taking more would swallow binary data that happens to begin with
  // a whitespace byte.
  const Ending cases[] = {
      {"", -1},        {"\nX", 'X'}, {"\r\nX", 'X'},  {"\r\n\nX", '\n'}, {"\r\n\r\nX", '\r'},
      {"\r\n", -1},    {"\rX", 'X'}, {"\r\rX", '\r'}, {"\r", -1},        {"\n\rX", '\r'},
      {"\t\nX", '\n'}, {" X", 'X'},  {"\n\nX", '\n'}, {"\n", -1},
  };
  for (const Ending& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.afterEndHeader));
    MemoryReader in(std::string("ply\nend_header") + c.afterEndHeader);
    EXPECT_EQ(in.ReadHeader(), STATUS_OK);
    EXPECT_EQ(in.NextByte(), c.next);
  }
}

// The three settings are given recognisable values before the read, so the checks show that the
// header neither sets nor resets them.
TEST(ReadHeader, HeaderWithoutAFormatLineLeavesFormatVersionAndByteOrder) {
  MemoryReader in("ply\nelement vertex 1\nend_header\n");
  in.reader.format = TOKEN_BINARY_BIG_ENDIAN;
  in.reader.version = 2.5f;
  in.SetByteOrder(KAV_BIG_ENDIAN);
  EXPECT_EQ(in.ReadHeader(), STATUS_OK);
  EXPECT_EQ(in.reader.format, TOKEN_BINARY_BIG_ENDIAN);
  EXPECT_EQ(in.reader.version, 2.5f);
  EXPECT_EQ(in.ByteOrder(), KAV_BIG_ENDIAN);
}

// The word "comment" is ended by one whitespace byte, and the skip then runs to the next line
// feed. In "comment\r\n" the CR ends the word and the line feed ends the comment, so the element
// on the following line is still read.
TEST(ReadHeader, CommentSkipsTheRestOfItsOwnLineOnly) {
  ExpectEchoes({
      {"comment element vertex 8\nelement face 2\n", "2 face\n"},
      {"comment end_header\nelement face 2\n", "2 face\n"},
      {"comment\telement a 1\nelement b 2\n", "2 b\n"},
      {"comment \nelement b 2\n", "2 b\n"},
      {"comment\r\nelement b 2\n", "2 b\n"},
      // The line feed that ended the word "comment" ended the comment too.
      {"comment\nelement b 2\n", "2 b\n"},
      {"comment\ncomment\nelement b 2\n", "2 b\n"},
  });
}

// Only the single word is passed over, not its line. The words after "obj_info" are read like any
// others, so "obj_info element vertex 3" declares an element, and a "comment" there skips the rest
// of the line.
TEST(ReadHeader, WordBeginningNoDeclarationIsPassedOverAlone) {
  ExpectEchoes({
      {"obj_info num_cols 10\n", ""},
      {"obj_info element vertex 3\n", "3 vertex\n"},
      {"obj_info format ascii 1.0\n", "format: ascii, version 1\n"},
      {"obj_info comment element a 1\nelement b 2\n", "2 b\n"},
      // Keywords out of place change nothing.
      {"ply list float uchar 12 ascii binary_big_endian\n", ""},
  });
}

// The handlers count words, and a line feed is whitespace like any other. An element and its
// properties can share one line, or a declaration can spread over several.
TEST(ReadHeader, LineHandlersTakeTheirWordsWhereverTheLinesEnd) {
  ExpectEchoes({
      {"element v\n2\n", "2 v\n"},
      {"element v 1 property float x property list uchar\nint\nidx\n", "1 v\n  x:float\n  list, count:uchar, idx:int32\n"},
      {"format\nascii\n1.0\n", "format: ascii, version 1\n"},
  });
}

TEST(ReadHeader, WordStartingWithAZeroByteDoesNotEndTheHeader) {
  const char bytes[] = "ply\n\0junk\nelement \0v 2\nend_header\n";
  // Built with an explicit length, because a string made from the bare pointer would stop at the
  // first zero byte. The subtraction drops only the literal's own terminator.
  MemoryReader in(std::string(bytes, sizeof bytes - 1));
  EXPECT_EQ(in.ReadHeader(), STATUS_OK);
  // The name word starts with a zero byte, so as a C string it is empty. The count after it is
  // still read as 2.
  EXPECT_EQ(in.Echo(), "2 \n");
  ASSERT_EQ(in.ElementCount(), 1);
  EXPECT_STREQ(in.Element(0).name, "");
}

TEST(ReadFormat, EchoesTheFormatAndSetsTheByteOrderOfTheBinaryFormats) {
  struct FormatCase {
    const char* line;
    // For the binary formats this is the opposite of the order expected afterwards, so a handler
    // that set nothing would fail. The ascii line runs with both orders and must keep each.
    KAVendianness before;
    std::int32_t format;
    KAVendianness after;
    const char* echo;
  };
  const FormatCase cases[] = {
      {"format ascii 1.0\n", KAV_BIG_ENDIAN, TOKEN_ASCII, KAV_BIG_ENDIAN, "format: ascii, version 1\n"},
      {"format ascii 1.0\n", KAV_LITTLE_ENDIAN, TOKEN_ASCII, KAV_LITTLE_ENDIAN, "format: ascii, version 1\n"},
      {"format binary_big_endian 1.0\n", KAV_LITTLE_ENDIAN, TOKEN_BINARY_BIG_ENDIAN, KAV_BIG_ENDIAN,
       "format: bin big endian, version 1\n"},
      {"format binary_little_endian 1.0\n", KAV_BIG_ENDIAN, TOKEN_BINARY_LITTLE_ENDIAN, KAV_LITTLE_ENDIAN,
       "format: bin little endian, version 1\n"},
      // Any other word is stored as its code and named by nothing.
      {"format text 1.0\n", KAV_BIG_ENDIAN, TOKEN_IDENTIFIER, KAV_BIG_ENDIAN, "format: , version 1\n"},
      {"format 3 1.0\n", KAV_BIG_ENDIAN, TOKEN_NUMBER, KAV_BIG_ENDIAN, "format: , version 1\n"},
      {"format float 1.0\n", KAV_LITTLE_ENDIAN, TOKEN_FLOAT, KAV_LITTLE_ENDIAN, "format: , version 1\n"},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.line);
    MemoryReader in(std::string("ply\n") + c.line + "end_header\n");
    // Has to come before ReadHeader, since the format line overwrites the order.
    in.SetByteOrder(c.before);
    EXPECT_EQ(in.ReadHeader(), STATUS_OK);
    EXPECT_EQ(in.Echo(), c.echo);
    EXPECT_EQ(in.reader.format, c.format);
    EXPECT_EQ(in.ByteOrder(), c.after);
  }
}

TEST(ReadFormat, ScansTheVersionAsAFloatOrLeavesIt) {
  struct VersionCase {
    const char* word;
    float version;
    const char* echo;
  };
  // A word with no number at its start leaves this value, and the echo then shows 3.25, the
  // version held and not the word read.
  const float before = 3.25f;
  const VersionCase cases[] = {
      {"1.0", 1.0f, "format: ascii, version 1\n"},
      {"1.5", 1.5f, "format: ascii, version 1.5\n"},
      {"2", 2.0f, "format: ascii, version 2\n"},
      {"1.5e1", 15.0f, "format: ascii, version 15\n"},
      {".5", 0.5f, "format: ascii, version 0.5\n"},
      {"-1", -1.0f, "format: ascii, version -1\n"},
      {"0.9x", 0.9f, "format: ascii, version 0.9\n"},
      {"1.1", 1.1f, "format: ascii, version 1.1\n"},
      {"v1", before, "format: ascii, version 3.25\n"},
      {"+", before, "format: ascii, version 3.25\n"},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.word);
    MemoryReader in(std::string("ply\nformat ascii ") + c.word + "\nend_header\n");
    in.reader.version = before;
    EXPECT_EQ(in.ReadHeader(), STATUS_OK);
    EXPECT_EQ(in.reader.version, c.version);
    EXPECT_EQ(in.Echo(), c.echo);
  }
}

// "element" is taken as the version word and holds no number, so 7.25 stays. The declaration has
// then lost its keyword: "vertex" and "8" begin nothing and are passed over, and no element is
// made.
TEST(ReadFormat, MissingVersionTakesTheNextLinesWordAndLeavesTheVersion) {
  MemoryReader in("ply\nformat ascii\nelement vertex 8\nend_header\n");
  in.reader.version = 7.25f;
  EXPECT_EQ(in.ReadHeader(), STATUS_OK);
  EXPECT_EQ(in.Echo(), "format: ascii, version 7.25\n");
  EXPECT_EQ(in.reader.version, 7.25f);
  EXPECT_EQ(in.ElementCount(), 0);
}

// Each line is echoed as it is read, but format, version and byte order all end up as the second
// line gives them.
TEST(ReadFormat, SecondFormatLineReplacesTheFirst) {
  MemoryReader in("ply\nformat binary_big_endian 1.0\nformat binary_little_endian 2.0\nend_header\n");
  EXPECT_EQ(in.ReadHeader(), STATUS_OK);
  EXPECT_EQ(in.Echo(), "format: bin big endian, version 1\nformat: bin little endian, version 2\n");
  EXPECT_EQ(in.reader.format, TOKEN_BINARY_LITTLE_ENDIAN);
  EXPECT_EQ(in.reader.version, 2.0f);
  EXPECT_EQ(in.ByteOrder(), KAV_LITTLE_ENDIAN);
}

TEST(ReadElementDef, ScansTheCountAsASaturating32BitInteger) {
  struct CountCase {
    const char* word;
    std::int32_t count;
  };
  // The number ends at the first character that does not belong to an integer, so "1e3" counts 1.
  // A negative count is stored as it stands, not raised to 0. The minimum is written as a
  // subtraction because 2147483648 does not fit an int.
  const CountCase cases[] = {
      {"8", 8},
      {"0", 0},
      {"007", 7},
      {"+5", 5},
      {"12abc", 12},
      {"-3", -3},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"99999999999999999999999", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-2147483649", -2147483647 - 1},
      {"-99999999999999999999999", -2147483647 - 1},
      // No number: the count stays 0.
      {"x", 0},
      {"abc12", 0},
      {"-", 0},
      {"+-1", 0},
      {"1e3", 1},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.word);
    MemoryReader in(std::string("ply\nelement vertex ") + c.word + "\nend_header\n");
    EXPECT_EQ(in.ReadHeader(), STATUS_OK);
    ASSERT_EQ(in.ElementCount(), 1);
    EXPECT_EQ(in.Element(0).count, c.count);
    EXPECT_EQ(in.Echo(), std::to_string(c.count) + " vertex\n");
  }
}

// The word after "element" is a name whatever it says: "comment" does not skip its line, and
// "end_header" does not end the header. The property that follows each one shows that reading goes
// on as usual.
TEST(ReadElementDef, KeywordIsTakenAsTheName) {
  for (const char* name : {"list", "ply", "comment", "element", "property", "format", "float", "end_header"}) {
    SCOPED_TRACE(name);
    MemoryReader in(std::string("ply\nelement ") + name + " 4\nproperty float x\nend_header\n");
    EXPECT_EQ(in.ReadHeader(), STATUS_OK);
    EXPECT_EQ(in.Echo(), std::string("4 ") + name + "\n  x:float\n");
    ASSERT_EQ(in.ElementCount(), 1);
    EXPECT_STREQ(in.Element(0).name, name);
    EXPECT_EQ(in.Element(0).properties.CountItems(), 1);
  }
}

TEST(ReadPropertyDef, TypeWordsInEveryPositionAreStoredAsTheirTypeCodes) {
  struct TypeWord {
    const char* word;
    std::int32_t code;
    const char* printed;
  };
  // The codes are written as numbers, not as TOKEN_ constants, so renumbering the tokens fails
  // here. The echo uses one name per type, whichever word declared it: "short" and "int16" both
  // print as int16.
  const TypeWord types[] = {
      {"char", 274, "char"},     {"uchar", 275, "uchar"},   {"short", 276, "int16"},
      {"ushort", 277, "uint16"}, {"int", 278, "int32"},     {"uint", 279, "uint32"},
      {"float", 280, "float"},   {"double", 281, "double"},
      // Names by width stand for the same eight types.
      {"int8", 274, "char"},     {"uint8", 275, "uchar"},   {"int16", 276, "int16"},
      {"uint16", 277, "uint16"}, {"int32", 278, "int32"},   {"uint32", 279, "uint32"},
      {"float32", 280, "float"}, {"float64", 281, "double"},
  };
  for (const TypeWord& t : types) {
    SCOPED_TRACE(t.word);
    const std::string w = t.word;
    // Puts the word in the three places a type can stand: as a scalar's type, as a list's count
    // type and as a list's item type. The other type words are fixed, so the checks can tell the
    // positions apart.
    MemoryReader in("ply\nelement e 1\nproperty " + w + " s\nproperty list " + w + " int n\nproperty list uchar " + w +
                    " i\nend_header\n");
    EXPECT_EQ(in.ReadHeader(), STATUS_OK);
    const std::string p = t.printed;
    EXPECT_EQ(in.Echo(), "1 e\n  s:" + p + "\n  list, count:" + p + ", n:int32\n  list, count:uchar, i:" + p + "\n");
    ASSERT_EQ(in.ElementCount(), 1);
    ASSERT_EQ(in.Element(0).properties.CountItems(), 3);
    EXPECT_EQ(in.Property(0, 0).countType, -1);
    EXPECT_EQ(in.Property(0, 0).type, t.code);
    EXPECT_EQ(in.Property(0, 1).countType, t.code);
    EXPECT_EQ(in.Property(0, 1).type, TOKEN_INT);
    EXPECT_EQ(in.Property(0, 2).countType, TOKEN_UCHAR);
    EXPECT_EQ(in.Property(0, 2).type, t.code);
  }
}

TEST(ReadPropertyDef, WordThatNamesNoTypeIsKeptAndEchoedAsUnknown) {
  struct UnknownCase {
    const char* line;
    std::int32_t countType;
    std::int32_t type;
    const char* echo;
  };
  // Type words are matched whole and by case, so "Float" and "int8x" name no type. What is stored
  // is the token code of the word, and the header still reads as STATUS_OK. In "property list list
  // int idx" only the first "list" makes a list; the second is taken as its count type.
  const UnknownCase cases[] = {
      {"property text x\n", -1, TOKEN_IDENTIFIER, "  x:unknown\n"},
      {"property Float x\n", -1, TOKEN_IDENTIFIER, "  x:unknown\n"},
      {"property int8x x\n", -1, TOKEN_IDENTIFIER, "  x:unknown\n"},
      {"property 12 x\n", -1, TOKEN_NUMBER, "  x:unknown\n"},
      {"property ply x\n", -1, TOKEN_PLY, "  x:unknown\n"},
      {"property list foo 12 idx\n", TOKEN_IDENTIFIER, TOKEN_NUMBER, "  list, count:unknown, idx:unknown\n"},
      {"property list list int idx\n", TOKEN_LIST, TOKEN_INT, "  list, count:unknown, idx:int32\n"},
  };
  for (const UnknownCase& c : cases) {
    SCOPED_TRACE(c.line);
    MemoryReader in(std::string("ply\nelement e 1\n") + c.line + "end_header\n");
    EXPECT_EQ(in.ReadHeader(), STATUS_OK);
    EXPECT_EQ(in.Echo(), std::string("1 e\n") + c.echo);
    ASSERT_EQ(in.ElementCount(), 1);
    ASSERT_EQ(in.Element(0).properties.CountItems(), 1);
    EXPECT_EQ(in.Property(0, 0).countType, c.countType);
    EXPECT_EQ(in.Property(0, 0).type, c.type);
  }
}

// "end_header" and "element" stand where a name is due, so they are stored as names. Only the
// "end_header" on the last line ends the header.
TEST(ReadPropertyDef, NameWordIsTakenWhateverItsToken) {
  MemoryReader in("ply\nelement e 1\nproperty float end_header\nproperty list uchar int element\nend_header\n");
  EXPECT_EQ(in.ReadHeader(), STATUS_OK);
  EXPECT_EQ(in.Echo(), "1 e\n  end_header:float\n  list, count:uchar, element:int32\n");
  EXPECT_EQ(in.Element(0).properties.CountItems(), 2);
}

TEST(ReadPropertyDef, PropertyBeforeAnyElementIsConsumedAndDropped) {
  // The dropped lines still take their words: "element v 3" is their name and
  // what follows, so no element v is declared.
  MemoryReader in(
      "ply\nproperty float element v 3\nproperty list uchar int element v 3\n"
      "element w 1\nproperty float y\nend_header\n");
  // A property with no element to belong to is not an error. Its handler has taken the word
  // "element" as the name, so "v" and "3" are left over and passed over.
  EXPECT_EQ(in.ReadHeader(), STATUS_OK);
  EXPECT_EQ(in.Echo(), "1 w\n  y:float\n");
  ASSERT_EQ(in.ElementCount(), 1);
  // Nothing dropped earlier is added later: the first element gets only the property declared
  // after it.
  ASSERT_EQ(in.Element(0).properties.CountItems(), 1);
  EXPECT_STREQ(in.Property(0, 0).name, "y");
}
