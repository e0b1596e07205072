// Tests - a body's work, counted in visits and printed lines, within a small multiple of the file.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SceneReader.h"
#include "support/CapturedStdout.h"

namespace {

// What a body may cost: every visit is paid for by a byte of the file or by
// the body's allowance of one per byte of its data.
constexpr std::uint64_t kVisitsPerByte = 4;

std::size_t LinesStartingWith(const std::string& text, const std::string& prefix) {
  std::size_t lines = 0;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, prefix.size(), prefix) == 0) ++lines;
    at = end + 1;
  }
  return lines;
}

// Headers of many declarations over bodies of many instances: a reader that
// visits every declared property of every instance does a multiple of
// properties times instances, far beyond the file.
constexpr int kProperties = 2000;
constexpr int kInstances = 20000;

// One element of kInstances instances: a declaration repeated many times,
// another one in their middle or behind them, and one value per instance.
struct Reproducer {
  const char* label;
  std::vector<PlyEncoding> encodings;
  const char* element;
  const char* repeated;
  int repeats;
  const char* middle;  // null: none
  const char* last;    // null: none
  const char* valueType;
  double value;
  std::int32_t points, faces;
  std::size_t refusals;  // lines "*** error ParserPly::ReadProperty float"

  std::string Bytes(PlyEncoding encoding) const {
    PlyWriter file(encoding);
    file.Declare(std::string("element ") + element + " " + std::to_string(kInstances));
    for (int p = 0; p < repeats; ++p) {
      if (p == repeats / 2 && middle) file.Declare(middle);
      file.Declare(repeated);
    }
    if (last) file.Declare(last);
    for (int i = 0; i < kInstances; ++i) file.Put(valueType, value).EndLine();
    return file.Bytes();
  }
};

const std::vector<PlyEncoding> kBinary = {PlyEncoding::LittleEndian, PlyEncoding::BigEndian};
const std::vector<PlyEncoding> kAll = {PlyEncoding::Ascii, PlyEncoding::LittleEndian, PlyEncoding::BigEndian};

const Reproducer kReproducers[] = {
    {"a vertex element of values of a type word that names no type, then one byte", kBinary, "vertex",
     "property element q", kProperties, nullptr, "property uchar x", "uchar", 1, kInstances, 0, 0},
    {"a vertex element of lists whose count reads nothing, then one byte", kBinary, "vertex",
     "property list foo int q", kProperties, nullptr, "property uchar x", "uchar", 1, kInstances, 0, 0},
    {"a passed-over element: one list among values that read nothing", kBinary, "other", "property element q",
     kProperties, "property list uchar uchar l", nullptr, "uchar", 0, 0, 0, 0},
    {"a face element: its index list among values that read nothing", kBinary, "face", "property element q",
     kProperties, "property list uchar int vertex_indices", nullptr, "uchar", 0, 0, kInstances, 0},
    {"a face element of index lists whose count reads nothing, and one byte", kBinary, "face",
     "property list foo int vertex_indices", kProperties, "property uchar flags", nullptr, "uchar", 0, 0,
     kInstances, 0},
    {"a strip element: its index list among values that read nothing", kBinary, "tristrips",
     "property element q", kProperties, "property list uchar int vertex_indices", nullptr, "uchar", 0, 0, 0,
     0},
    // (A type word that is an identifier or a number is passed over by its
    // size, under an attribute's name too: a keyword's code reads nothing.)
    {"a vertex element of attributes of a type word that names no type, then one byte", kBinary, "vertex",
     "property element nx", kProperties, "property element red", "property uchar x", "uchar", 1, kInstances,
     0, 0},
    // Each list coordinate is refused once, not once per instance.
    {"a vertex element of list coordinates and one value", kAll, "vertex", "property list uchar float x",
     kProperties / 10, nullptr, "property float y", "float", 1, kInstances, 0, kProperties / 10},
};

TEST(WorkBounds, HeadersOfManyDeclarationsCostTheBodyNoMoreThanItsBytes) {
  for (const Reproducer& r : kReproducers) {
    for (PlyEncoding encoding : r.encodings) {
      SCOPED_TRACE(std::string(r.label) + ", " + EncodingName(encoding));
      const std::string bytes = r.Bytes(encoding);
      CapturedStdout printed;
      SceneReader in(bytes);
      const std::string lines = printed.Text();

      EXPECT_EQ(in.Main().vertices->CountItems(), r.points);
      EXPECT_EQ(in.Main().faces.CountItems(), r.faces);
      EXPECT_TRUE(in.Warnings().empty());
      EXPECT_EQ(LinesStartingWith(lines, "*** error ParserPly::ReadProperty float"), r.refusals);
      EXPECT_LE(in.reader.Budget().Visits(), kVisitsPerByte * bytes.size());
    }
  }
}

class RefusedCoordinates : public ::testing::TestWithParam<PlyEncoding> {};

PLY_ALL_ENCODINGS(RefusedCoordinates);

// The refusal of a coordinate that is a list: one line per property record
// and body, when the first instance meets it; none when no instance is read.
TEST_P(RefusedCoordinates, EachListCoordinateIsRefusedOncePerBody) {
  const struct {
    const char* label;
    std::vector<std::string> declarations;
    std::size_t refusals;
  } cases[] = {
      {"three list coordinates",
       {"element vertex 4", "property list uchar float x", "property float w", "property list uchar float y",
        "property list uchar float z"},
       3},
      {"one in each of two vertex elements",
       {"element vertex 2", "property list uchar float x", "property float w", "element vertex 2",
        "property list uchar float z", "property float w"},
       2},
      {"an element of no instances",
       {"element vertex 0", "property list uchar float x", "property float w"},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    PlyWriter file(GetParam());
    for (const std::string& line : c.declarations) file.Declare(line);
    for (int i = 0; i < 4; ++i) file.Put("float", i).EndLine();
    std::string once;
    for (std::size_t i = 0; i < c.refusals; ++i) once += "*** error ParserPly::ReadProperty float\n";

    // Each parse reads the body again, and refuses again.
    MemoryReader in(file.Bytes());
    CapturedStdout printed;
    const std::int32_t first = in.reader.Parse();
    in.Load(file.Bytes());
    const std::int32_t second = in.reader.Parse();
    const std::string text = printed.Text();
    EXPECT_EQ(first, STATUS_OK);
    EXPECT_EQ(second, STATUS_OK);
    EXPECT_EQ(text, once + once);
  }
}

}  // namespace
