// Tests - hostile and broken input: counts, types, words and bytes the data does not back.
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "SceneReader.h"
#include "PlyDocument.h"
#include "pScene.h"
#include "support/CapturedStdout.h"
#include "support/HeapInUse.h"

namespace {

using Points = ScenePoints;
using Faces = SceneFaces;

// Counts of 1048576 (2^20) below stand for far more instances than the small
// bodies hold, yet few enough that a reader which loops over them or stores
// them fails the counts instead of exhausting the machine.
constexpr std::int32_t kHugeCount = 2147483647;
// Multi-megabyte words: a reader that went over them more than once, or
// byte by byte with a step that grows, would not finish.
constexpr std::size_t kLongWord = std::size_t(2) << 20;

std::string Warning(const char* element, int kept, long long declared) {
  return "*** warning: input ends in element " + std::string(element) + " after " + std::to_string(kept) + " of " +
         std::to_string(declared) + " instances";
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
  return lines;
}

// Every "$W" (or other key) in the text replaced with the value.
std::string Replaced(std::string text, const std::string& value, const std::string& key = "$W") {
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
    text.replace(at, key.size(), value);
  return text;
}

std::int64_t IndexCount(const pObject& object) {
  std::int64_t indices = 0;
  for (std::int32_t i = 0; i < object.faces.CountItems(); ++i) indices += object.faces[i]->count;
  return indices;
}

// The parse the host runs, header to summary, with the heap it leaves while
// the reader still holds the scene, and what it printed past its output
// stream (a list coordinate's refusal, once per body).
struct FullParse {
  explicit FullParse(const std::string& bytes) : in(bytes) {
    CapturedStdout direct;
    const std::int64_t before = HeapInUse();
    status = in.reader.ParseFile();
    heapGrowth = HeapInUse() - before;
    stdoutText = direct.Text();
  }
  // The object "main"; null when the parse made no scene.
  const pObject* Main() const {
    const auto* scene = static_cast<const pScene*>(in.reader.result);
    return scene && scene->objects.CountItems() > 0 ? scene->objects[0] : nullptr;
  }
  std::vector<std::string> Warnings() const { return LinesStartingWith(in.Echo(), "*** warning"); }

  MemoryReader in;
  std::int32_t status = -1;
  std::int64_t heapGrowth = 0;
  std::string stdoutText;
};

// Binds the bytes as a file, so that they are read through the input's
// window rather than as one block.
void LoadAsFile(MemoryReader& in, const std::string& bytes) {
  std::string path = ::testing::TempDir() + "hostile-input-XXXXXX";
  const int fd = ::mkstemp(&path[0]);
  ASSERT_GE(fd, 0);
  const bool written = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  ::close(fd);
  ASSERT_TRUE(written);
  EXPECT_EQ(in.reader.SetInput(entry_ref(path.c_str()), 0), 0) << in.reader.InputError();
  ::unlink(path.c_str());
}

class HostileInput : public ::testing::TestWithParam<PlyEncoding> {
protected:
  bool Ascii() const { return GetParam() == PlyEncoding::Ascii; }
};

PLY_ALL_ENCODINGS(HostileInput);

// Counts up to 2^31 - 1 on a few bytes of data: the parse ends with the
// warning, keeps what was read in full and sizes nothing from the count.
TEST_P(HostileInput, HugeCountsEndWithTheWarningAndKeepWhatWasRead) {
  const struct {
    const char* label;
    std::vector<const char*> declarations;
    void (*data)(PlyWriter&);
    Faces faces;
    std::vector<std::string> warnings;
  } cases[] = {
      {"faces",
       {"element face 2147483647", "property list uchar int vertex_indices"},
       [](PlyWriter& w) {
         w.Put("uchar", 3).Put("int", 0).Put("int", 1).Put("int", 2).EndLine();
         w.Put("uchar", 3).Put("int", 2).Put("int", 1).Put("int", 0).EndLine();
         w.Put("uchar", 3).Put("int", 5);
       },
       {{0, 1, 2}, {2, 1, 0}},
       {Warning("face", 2, kHugeCount)}},
      // Past the short lists gathered on the stack: the items are counted
      // against the bytes left.
      {"face indices",
       {"element face 2", "property list int int vertex_indices"},
       [](PlyWriter& w) {
         w.Put("int", 3).Put("int", 7).Put("int", 8).Put("int", 9).EndLine();
         w.Put("int", kHugeCount);
         for (int i = 0; i < 100; ++i) w.Put("int", i);
         w.EndLine();
       },
       {{7, 8, 9}},
       {Warning("face", 1, 2)}},
      {"passed-over fixed-width instances",
       {"element edge 2147483647", "property int a", "property float b", "element vertex 1", "property float x"},
       [](PlyWriter& w) {
         for (int i = 0; i < 3; ++i) w.Put("int", i).Put("float", 0.5).EndLine();
       },
       {},
       {Warning("edge", 3, kHugeCount)}},
      {"passed-over list items",
       {"element edge 2", "property list int short links", "element vertex 1", "property float x"},
       [](PlyWriter& w) {
         w.Put("int", 2).Put("short", 5).Put("short", 6).EndLine();
         w.Put("int", kHugeCount);
         for (int i = 0; i < 100; ++i) w.Put("short", i);
         w.EndLine();
       },
       {},
       {Warning("edge", 1, 2)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PlyWriter file(GetParam());
    for (const char* line : c.declarations) file.Declare(line);
    c.data(file);
    const std::string bytes = file.Bytes();

    const std::int64_t before = HeapInUse();
    SceneReader in(bytes);
    EXPECT_LE(HeapInUse() - before, HeapBound(bytes.size()));
    EXPECT_EQ(in.Warnings(), c.warnings);
    EXPECT_EQ(in.Faces(), c.faces);
    EXPECT_TRUE(in.Points().empty());
  }
}

// Type words that name no type read nothing as a value in binary data, yet
// pass over a width of their own as a scalar that is not kept. Where they
// are read (a coordinate, a list's count, a face's indices) the instances
// consume nothing and fall under the cap of one per byte left, shared by
// the whole body, as instances without properties do.
TEST(HostileInputBinary, ValuesOfWordsThatNameNoTypeAreCappedByTheBytesLeft) {
  const struct {
    const char* label;
    std::vector<const char*> declarations;  // "$W" stands for the type word
    void (*data)(PlyWriter&);
    std::size_t zeroPoints;  // points of (0, 0, 0) before the points listed below
    Points points;
    Faces faces;
  } cases[] = {
      {"a coordinate",
       {"element vertex 1048576", "property $W x", "element face 1", "property list uchar int vertex_indices"},
       [](PlyWriter& w) { w.Put("uchar", 3).Put("int", 1).Put("int", 2).Put("int", 3); },
       13,
       {},
       {{1, 2, 3}}},
      {"the count of a vertex's list",
       {"element vertex 1048576", "property list $W int extra", "element face 1",
        "property list uchar int vertex_indices"},
       [](PlyWriter& w) { w.Put("uchar", 3).Put("int", 1).Put("int", 2).Put("int", 3); },
       13,
       {},
       {{1, 2, 3}}},
      {"the count of a face's indices",
       {"element face 1048576", "property list $W int vertex_indices", "element vertex 1", "property float x",
        "property float y", "property float z"},
       [](PlyWriter& w) { w.Put("float", 1).Put("float", 2).Put("float", 3); },
       0,
       {{1, 2, 3}},
       Faces(12)},
      {"the count of a passed-over list",
       {"element edge 1048576", "property list $W int links", "element vertex 1", "property float x",
        "property float y", "property float z"},
       [](PlyWriter& w) { w.Put("float", 1).Put("float", 2).Put("float", 3); },
       0,
       {{1, 2, 3}},
       {}},
      // The first face takes the 12 bytes left behind its count, the second
      // the 4 the body's allowance of 16 still holds.
      {"a face's indices",
       {"element face 4", "property list int $W vertex_indices", "element vertex 1048576"},
       [](PlyWriter& w) {
         for (int f = 0; f < 4; ++f) w.Put("int", 1000);
       },
       0,
       {},
       {std::vector<std::int32_t>(12, 0), std::vector<std::int32_t>(4, 0), {}, {}}},
  };
  for (PlyEncoding encoding : {PlyEncoding::BigEndian, PlyEncoding::LittleEndian}) {
    for (const char* word : {"end_header", "foo", "12"}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(EncodingName(encoding)) + ", " + word + " as " + c.label);
        PlyWriter file(encoding);
        for (const char* line : c.declarations) file.Declare(Replaced(line, word));
        c.data(file);
        SceneReader in(file.Bytes());
        Points expected(c.zeroPoints, {0, 0, 0});
        expected.insert(expected.end(), c.points.begin(), c.points.end());
        // Counts first: a reader without the cap makes a million of them.
        const std::int32_t points = in.Main().vertices->CountItems(), faces = in.Main().faces.CountItems();
        EXPECT_EQ(points, std::int32_t(expected.size()));
        EXPECT_EQ(faces, std::int32_t(c.faces.size()));
        if (points == std::int32_t(expected.size())) {
          EXPECT_EQ(in.Points(), expected);
        }
        if (faces == std::int32_t(c.faces.size())) {
          EXPECT_EQ(in.Faces(), c.faces);
        }
        EXPECT_TRUE(in.Warnings().empty());
      }
    }
  }
}

// Every word the header can hold, in every type position of every element
// role, over a few bytes of data: the header is read through "end_header",
// and the body stores and costs no more than its bytes allow.
TEST_P(HostileInput, EveryTypeWordInEveryTypePosition) {
  const char* const words[] = {
      "char", "uchar", "short", "ushort", "int", "uint", "float", "double",
      "int8", "uint8", "int16", "uint16", "int32", "uint32", "float32", "float64",
      "ply", "format", "ascii", "binary_big_endian", "binary_little_endian", "comment", "element", "property",
      "list", "end_header", "obj_info", "foo", "float16", "12", "-1", "1.5",
  };
  const char* const layouts[] = {
      "element vertex 1048576\nproperty $W x\n",
      "element vertex 1048576\nproperty $W extra\nproperty uchar y\n",
      "element vertex 1048576\nproperty list $W int extra\n",
      "element vertex 1048576\nproperty list uchar $W extra\n",
      "element vertex 1048576\nproperty list uchar $W x\n",
      "element face 1048576\nproperty list $W int vertex_indices\n",
      "element face 1048576\nproperty list uchar $W vertex_indices\n",
      "element face 1048576\nproperty $W flags\nproperty list uchar int vertex_indices\n",
      "element face 1048576\nproperty $W vertex_indices\n",
      "element edge 1048576\nproperty $W a\n",
      "element edge 1048576\nproperty list $W $W a\n",
  };
  std::string body;
  if (Ascii()) {
    while (body.size() < 96) body += "3 0 1 2 -1 255 7.5 abc 65 1e3 0 2 1 4 9\n";
  } else {
    for (int i = 0; i < 96; ++i) body += char((i * 37 + 11) & 0xFF);
  }
  for (const char* word : words) {
    for (const char* layout : layouts) {
      const std::string declarations = Replaced(layout, word);
      SCOPED_TRACE(declarations);
      // The body goes on into an element behind, one that replaces no storage
      // of the element tried (a later vertex element would).
      const std::string bytes =
          PlyWriter(GetParam()).Declare(declarations + "element tail 1\nproperty uchar t").Header() + body;
      FullParse parse(bytes);
      ASSERT_EQ(parse.status, STATUS_OK);
      const pObject* main = parse.Main();
      ASSERT_NE(main, nullptr);
      EXPECT_LE(main->vertices->CountItems(), std::int32_t(body.size()));
      // Storage sized short of the points grows by doubling.
      EXPECT_LE(main->vertices->alloc, 2 * std::int32_t(body.size()));
      EXPECT_LE(main->faces.CountItems(), std::int32_t(body.size()));
      // Each index read takes a byte, or one of the body's allowance of one
      // per byte for indices that take none.
      EXPECT_LE(IndexCount(*main), 2 * std::int64_t(body.size()));
      EXPECT_LE(parse.Warnings().size(), 1u);
      EXPECT_LE(parse.heapGrowth, HeapBound(bytes.size()));
    }
  }
}

// A list coordinate reads nothing and prints its refusal once per body:
// many of them in one element must not multiply the instances the cap
// allows, nor print a line per instance, or a small file prints (and costs)
// far more than its size.
TEST_P(HostileInput, InstancesThatReadNothingCostOneStepPerByteWhateverTheirProperties) {
  PlyWriter file(GetParam());
  file.Declare("element vertex 2147483647");
  for (int p = 0; p < 64; ++p) file.Declare("property list uchar float x");
  for (int i = 0; i < 1024; ++i) file.Put("uchar", 1).EndLine();
  const std::string bytes = file.Bytes();

  FullParse parse(bytes);
  const std::size_t refusals = LinesStartingWith(parse.stdoutText, "*** error ParserPly::ReadProperty").size();
  ASSERT_EQ(parse.status, STATUS_OK);
  EXPECT_EQ(refusals, 64u);
  EXPECT_LE(parse.Main()->vertices->CountItems(), std::int32_t(file.Body().size()));
}

// Small hostile files whose declarations would make a reader that trusts
// them keep far more than the file: what the parse keeps, scene included,
// stays within a small multiple of the input.
TEST(HostileInputMemory, HeapGrowthStaysProportionalToTheInput) {
  const struct {
    const char* label;
    std::string (*bytes)();
  } cases[] = {
      // Counts of 2^31 - 1 before indices that read nothing: each face may
      // take no more of them than the body's shared allowance leaves.
      {"indices that read nothing behind huge counts",
       [] {
         PlyWriter w(PlyEncoding::LittleEndian);
         w.Declare("element face 4096").Declare("property list int foo vertex_indices");
         for (int f = 0; f < 4096; ++f) w.Put("int", kHugeCount);
         return w.Bytes();
       }},
      {"many elements of 2^31 - 1 instances without properties",
       [] {
         PlyWriter w(PlyEncoding::LittleEndian);
         for (int e = 0; e < 2048; ++e) w.Declare("element vertex 2147483647").Declare("element face 2147483647");
         return w.Raw(std::string(4096, '\x01')).Bytes();
       }},
      // The most a byte of input may rightly keep: an empty face per byte.
      {"a binary empty face per byte",
       [] {
         PlyWriter w(PlyEncoding::BigEndian);
         w.Declare("element face 2147483647").Declare("property list uchar int vertex_indices");
         return w.Raw(std::string(65536, '\0')).Bytes();
       }},
      {"an ASCII empty face per two bytes",
       [] {
         PlyWriter w(PlyEncoding::Ascii);
         w.Declare("element face 2147483647").Declare("property list uchar int vertex_indices");
         for (int f = 0; f < 32768; ++f) w.Put("uchar", 0).EndLine();
         return w.Bytes();
       }},
  };
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& c : cases) files.emplace_back(c.label, c.bytes());
  // Storage sized from the count: 2^31 - 1 points or faces are more than
  // the heap may give, which would hide the fault, so 2^24 is tried too.
  for (PlyEncoding encoding : {PlyEncoding::Ascii, PlyEncoding::BigEndian, PlyEncoding::LittleEndian}) {
    for (const char* count : {"16777216", "2147483647"}) {
      for (const char* element : {"vertex", "face"}) {
        PlyWriter w(encoding);
        w.Declare(std::string("element ") + element + " " + count);
        w.Declare(element == std::string("vertex") ? "property uchar x" : "property list uchar int vertex_indices");
        for (int i = 0; i < 16; ++i) w.Put("uchar", 0).EndLine();
        files.emplace_back(std::string(EncodingName(encoding)) + ", " + count + " " + element, w.Bytes());
      }
    }
  }
  for (const auto& [label, bytes] : files) {
    SCOPED_TRACE(label);
    FullParse parse(bytes);
    ASSERT_EQ(parse.status, STATUS_OK);
    EXPECT_LE(parse.heapGrowth, HeapBound(bytes.size()));
    EXPECT_LE(IndexCount(*parse.Main()), std::int64_t(bytes.size()));
  }
}

// Multi-megabyte words with no whitespace in the header, read from memory
// and through the input's window.
TEST(HostileInputWords, MegabyteWordsInTheHeader) {
  const std::string digits(kLongWord, '9'), letters(kLongWord, 'n');
  const std::string kept(ParserPly::kTokenCapacity, 'n');
  const struct {
    const char* label;
    std::string bytes;
    std::int32_t status;
    std::string echo;
  } cases[] = {
      {"the first word", std::string("ply") + letters + "\nend_header\n", STATUS_NOT_PLY, ""},
      {"an element name", "ply\nelement " + letters + " 3\nend_header\n", STATUS_OK, "3 " + kept + "\n"},
      {"a count", "ply\nelement v " + digits + "\nend_header\n", STATUS_OK, "2147483647 v\n"},
      {"a type", "ply\nelement v 1\nproperty " + letters + " x\nend_header\n", STATUS_OK, "1 v\n  x:unknown\n"},
      {"a word the header ends in", "ply\nelement v 1\n" + letters, STATUS_NOT_PLY, "1 v\n"},
      {"a comment the header ends in", "ply\ncomment " + letters, STATUS_NOT_PLY, ""},
  };
  for (const auto& c : cases) {
    for (bool fromFile : {false, true}) {
      SCOPED_TRACE(std::string(c.label) + (fromFile ? ", from a file" : ", from memory"));
      MemoryReader in(c.bytes);
      if (fromFile) LoadAsFile(in, c.bytes);
      EXPECT_EQ(in.ReadHeader(), c.status);
      EXPECT_EQ(in.Echo(), c.echo);
    }
  }
}

TEST(HostileInputWords, MegabyteWordsInTheBody) {
  const std::string sevens(kLongWord, '7'), letters(kLongWord, 'a');
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* label;
    std::vector<const char*> declarations;
    std::string body;
    Points points;
    Faces faces;
    std::vector<std::string> warnings;
  } cases[] = {
      // A word is scanned as far as tokenText keeps it: 255 sevens, beyond
      // any float.
      {"a coordinate of digits",
       {"element vertex 2", "property float x", "property float y", "property float z"},
       "1 " + sevens + " 3\n4 5 6\n",
       {{1, inf, 3}, {4, 5, 6}},
       {},
       {}},
      {"a coordinate of letters",
       {"element vertex 1", "property float x", "property float y", "property float z"},
       "1 " + letters + " 3\n",
       {{1, 0, 3}},
       {},
       {}},
      {"a coordinate the input ends in",
       {"element vertex 1", "property float x", "property float y", "property float z"},
       "1 2 " + sevens,
       {{1, 2, inf}},
       {},
       {}},
      {"a face's count",
       {"element face 1", "property list int int vertex_indices"},
       sevens + " 0 1 2\n",
       {},
       {},
       {Warning("face", 0, 1)}},
      {"a face's index",
       {"element face 1", "property list uchar int vertex_indices"},
       "3 0 " + letters + " 2\n",
       {},
       {{0, 0, 2}},
       {}},
      {"a passed-over value",
       {"element edge 1", "property int a", "element vertex 1", "property float x", "property float y",
        "property float z"},
       letters + "\n4 5 6\n",
       {{4, 5, 6}},
       {},
       {}},
  };
  for (const auto& c : cases) {
    for (SceneReader::Source source : {SceneReader::FromMemory, SceneReader::FromFile}) {
      SCOPED_TRACE(std::string(c.label) + (source == SceneReader::FromFile ? ", from a file" : ", from memory"));
      PlyWriter file(PlyEncoding::Ascii);
      for (const char* line : c.declarations) file.Declare(line);
      SceneReader in(file.Raw(c.body).Bytes(), source);
      EXPECT_EQ(in.Points(), c.points);
      EXPECT_EQ(in.Faces(), c.faces);
      EXPECT_EQ(in.Warnings(), c.warnings);
    }
  }
}

// Headers of tens of thousands of declarations, with and without their
// "end_header": every record is kept, in one pass over the lines.
TEST(HostileInputWords, ManyDeclarationsAreReadInOnePass) {
  constexpr int kLines = 1 << 15;
  const std::string padding(48, '_');
  std::string elements, properties = "element v 0\n";
  for (int i = 0; i < kLines; ++i) {
    elements += "element e" + std::to_string(i) + padding + " 0\n";
    properties += "property uchar p" + std::to_string(i) + padding + "\n";
  }
  const struct {
    const char* label;
    const std::string& declarations;
    std::int32_t elements;
    std::int32_t lastProperties;
  } cases[] = {
      {"elements", elements, kLines, 0},
      {"properties of one element", properties, 1, kLines},
  };
  for (const auto& c : cases) {
    for (bool ended : {true, false}) {
      SCOPED_TRACE(std::string(c.label) + (ended ? "" : ", without end_header"));
      const std::string bytes = "ply\nformat ascii 1.0\n" + c.declarations + (ended ? "end_header\n" : "");
      FullParse parse(bytes);
      EXPECT_LE(parse.heapGrowth, HeapBound(bytes.size()));
      if (!ended) {
        EXPECT_EQ(parse.status, STATUS_NOT_PLY);
        continue;
      }
      ASSERT_EQ(parse.status, STATUS_OK);
      ASSERT_EQ(parse.in.ElementCount(), c.elements);
      const auto& last = parse.in.Element(c.elements - 1);
      EXPECT_EQ(last.properties.CountItems(), c.lastProperties);
      EXPECT_EQ(LinesStartingWith(parse.in.Echo(), "parse ").size(), std::size_t(c.elements));
    }
  }
}

// Lines of zero bytes, and of every byte from 128 up: none is whitespace,
// so each is one word, passed over or taken where a word stands.
TEST(HostileInputBytes, LinesOfZeroAndHighBytesInTheHeader) {
  std::string high;
  for (int b = 128; b < 256; ++b) high += char(b);
  high += high;  // 256 bytes: one past what tokenText keeps
  const struct {
    const char* label;
    std::string line;
    std::string name;  // the word as tokenText shows it
  } lines[] = {
      {"zero bytes", std::string(300, '\0'), ""},
      {"high bytes", high, high.substr(0, ParserPly::kTokenCapacity)},
  };
  const struct {
    const char* label;
    const char* header;  // "$L" stands for the line
    std::int32_t status;
    const char* echo;    // "$N" stands for the word as kept
  } cases[] = {
      {"instead of ply", "$L\nply\nelement v 2\nend_header\n", STATUS_NOT_PLY, ""},
      {"between declarations", "ply\n$L\nelement v 2\n$L\nproperty float x\n$L\nend_header\n", STATUS_OK,
       "2 v\n  x:float\n"},
      {"as an element name", "ply\nelement $L 2\nend_header\n", STATUS_OK, "2 $N\n"},
      {"as a count", "ply\nelement v $L\nend_header\n", STATUS_OK, "0 v\n"},
      {"as a type", "ply\nelement v 2\nproperty $L x\nproperty list $L $L y\nend_header\n", STATUS_OK,
       "2 v\n  x:unknown\n  list, count:unknown, y:unknown\n"},
      {"as a property name", "ply\nelement v 2\nproperty float $L\nend_header\n", STATUS_OK, "2 v\n  $N:float\n"},
  };
  for (const auto& l : lines) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(l.label) + " " + c.label);
      MemoryReader in(Replaced(c.header, l.line, "$L"));
      EXPECT_EQ(in.ReadHeader(), c.status);
      EXPECT_EQ(in.Echo(), Replaced(c.echo, l.name, "$N"));
    }
  }
}

TEST(HostileInputBytes, LinesOfZeroAndHighBytesInTheBody) {
  std::string high;
  for (int b = 128; b < 256; ++b) high += char(b);
  const std::string zeros(300, '\0');
  const struct {
    const char* label;
    PlyEncoding encoding;
    std::vector<const char*> declarations;
    std::string body;
    Points points;
    Faces faces;
    std::vector<std::string> warnings;
  } cases[] = {
      // ASCII: the line is one word that spells no number.
      {"zero bytes as a coordinate",
       PlyEncoding::Ascii,
       {"element vertex 1", "property float x", "property float y", "property float z"},
       zeros + "\n1 2\n",
       {{0, 1, 2}},
       {},
       {}},
      {"high bytes as a coordinate",
       PlyEncoding::Ascii,
       {"element vertex 1", "property float x", "property float y", "property float z"},
       high + "\n1 2\n",
       {{0, 1, 2}},
       {},
       {}},
      {"high bytes as a face's count",
       PlyEncoding::Ascii,
       {"element face 1", "property list uchar int vertex_indices"},
       high + "\n",
       {},
       {{}},
       {}},
      {"zero bytes as a passed-over value",
       PlyEncoding::Ascii,
       {"element edge 1", "property int a", "element vertex 1", "property float x"},
       zeros + "\n4\n",
       {{4, 0, 0}},
       {},
       {}},
      // Binary: the bytes are counts, read until the input ends.
      {"zero bytes as face counts",
       PlyEncoding::LittleEndian,
       {"element face 2147483647", "property list uchar int vertex_indices"},
       zeros,
       {},
       Faces(300),
       {Warning("face", 300, kHugeCount)}},
      {"high bytes as unsigned face counts",
       PlyEncoding::BigEndian,
       {"element face 2147483647", "property list uchar int vertex_indices"},
       high,
       {},
       {},
       {Warning("face", 0, kHugeCount)}},
      {"high bytes as negative face counts",
       PlyEncoding::LittleEndian,
       {"element face 2147483647", "property list char int vertex_indices"},
       high,
       {},
       {},
       {Warning("face", 128, kHugeCount)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PlyWriter file(c.encoding);
    for (const char* line : c.declarations) file.Declare(line);
    SceneReader in(file.Raw(c.body).Bytes());
    EXPECT_EQ(in.Points(), c.points);
    EXPECT_EQ(in.Faces(), c.faces);
    EXPECT_EQ(in.Warnings(), c.warnings);
  }
}

}  // namespace

namespace {

// A header of 10,000 properties over a body of about 1 MB: the document
// keeps every value (one byte each here) and its records, and the heap the
// parse leaves stays a small multiple of the input.
TEST_P(HostileInput, ManyPropertiesCostTheDocumentNoMoreThanTheInput) {
  constexpr int kProperties = 10000;
  constexpr int kInstances = 100;
  PlyWriter file(GetParam());
  file.Declare("element vertex " + std::to_string(kInstances));
  for (int p = 0; p < kProperties; ++p) file.Declare("property uchar p" + std::to_string(p));
  for (int i = 0; i < kInstances; ++i) {
    for (int p = 0; p < kProperties; ++p) file.Put("uchar", (i + p) % 7);
    file.EndLine();
  }
  const std::string bytes = file.Bytes();
  const FullParse parse(bytes);
  ASSERT_EQ(parse.status, STATUS_OK);
  const auto* scene = static_cast<const pScene*>(parse.in.reader.result);
  ASSERT_TRUE(scene && scene->document);
  const ostrel::PlyDocument& document = *scene->document;
  EXPECT_EQ(document.Elements()[0].read, kInstances);
  EXPECT_EQ(document.Scalar("vertex", "p9999").As<std::uint8_t>()[99], (99 + 9999) % 7);
  EXPECT_LE(document.OwnedBytes(), std::size_t(kProperties) * kInstances);
  EXPECT_LE(parse.heapGrowth, 4 * std::int64_t(bytes.size()) + (4 << 20)) << parse.heapGrowth << " for " << bytes.size();
}

}  // namespace
