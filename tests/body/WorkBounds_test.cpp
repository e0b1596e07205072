// Tests - a body's work, counted in visits and printed lines, within a small multiple of the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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

struct Reproducer {
  const char* label;
  std::vector<PlyEncoding> encodings;
  std::string (*bytes)(PlyEncoding);
  std::size_t points, faces;
  std::size_t refusals;  // lines "*** error ParserPly::ReadProperty float"
};

// `lines` times the declaration, optionally split by another in the middle.
PlyWriter& Many(PlyWriter& file, const std::string& line, int lines, const std::string& middle = "") {
  for (int p = 0; p < lines; ++p) {
    if (p == lines / 2 && !middle.empty()) file.Declare(middle);
    file.Declare(line);
  }
  return file;
}

const Reproducer kReproducers[] = {
    {"a vertex element of properties of a type word that names no type, then one byte",
     {PlyEncoding::LittleEndian, PlyEncoding::BigEndian},
     [](PlyEncoding encoding) {
       PlyWriter file(encoding);
       Many(file.Declare("element vertex " + std::to_string(kInstances)), "property element q", kProperties);
       file.Declare("property uchar x");
       for (int i = 0; i < kInstances; ++i) file.Put("uchar", 1);
       return file.Bytes();
     },
     kInstances,
     0,
     0},
    {"a vertex element of lists whose count reads nothing, then one byte",
     {PlyEncoding::LittleEndian, PlyEncoding::BigEndian},
     [](PlyEncoding encoding) {
       PlyWriter file(encoding);
       Many(file.Declare("element vertex " + std::to_string(kInstances)), "property list foo int q",
            kProperties);
       file.Declare("property uchar x");
       for (int i = 0; i < kInstances; ++i) file.Put("uchar", 1);
       return file.Bytes();
     },
     kInstances,
     0,
     0},
    {"a passed-over element: one list among properties that read nothing",
     {PlyEncoding::LittleEndian, PlyEncoding::BigEndian},
     [](PlyEncoding encoding) {
       PlyWriter file(encoding);
       Many(file.Declare("element other " + std::to_string(kInstances)), "property element q", kProperties,
            "property list uchar uchar l");
       for (int i = 0; i < kInstances; ++i) file.Put("uchar", 0);
       return file.Bytes();
     },
     0,
     0,
     0},
    {"a face element: its index list among properties that read nothing",
     {PlyEncoding::LittleEndian, PlyEncoding::BigEndian},
     [](PlyEncoding encoding) {
       PlyWriter file(encoding);
       Many(file.Declare("element face " + std::to_string(kInstances)), "property element q", kProperties,
            "property list uchar int vertex_indices");
       for (int i = 0; i < kInstances; ++i) file.Put("uchar", 0);
       return file.Bytes();
     },
     0,
     kInstances,
     0},
    {"a face element of index lists whose count reads nothing, then one byte",
     {PlyEncoding::LittleEndian, PlyEncoding::BigEndian},
     [](PlyEncoding encoding) {
       PlyWriter file(encoding);
       Many(file.Declare("element face " + std::to_string(kInstances)),
            "property list foo int vertex_indices", kProperties, "property uchar flags");
       for (int i = 0; i < kInstances; ++i) file.Put("uchar", 0);
       return file.Bytes();
     },
     0,
     kInstances,
     0},
    // Each list coordinate is refused once, not once per instance.
    {"a vertex element of list coordinates and one value",
     {PlyEncoding::Ascii, PlyEncoding::LittleEndian, PlyEncoding::BigEndian},
     [](PlyEncoding encoding) {
       PlyWriter file(encoding);
       Many(file.Declare("element vertex " + std::to_string(kInstances)), "property list uchar float x",
            kProperties / 10);
       file.Declare("property float y");
       for (int i = 0; i < kInstances; ++i) file.Put("float", 1).EndLine();
       return file.Bytes();
     },
     kInstances,
     0,
     kProperties / 10},
};

TEST(WorkBounds, HeadersOfManyDeclarationsCostTheBodyNoMoreThanItsBytes) {
  for (const Reproducer& r : kReproducers) {
    for (PlyEncoding encoding : r.encodings) {
      SCOPED_TRACE(std::string(r.label) + ", " + EncodingName(encoding));
      const std::string bytes = r.bytes(encoding);
      CapturedStdout printed;
      SceneReader in(bytes);
      const std::string lines = printed.Text();

      EXPECT_EQ(in.Main().vertices->CountItems(), std::int32_t(r.points));
      EXPECT_EQ(in.Main().faces.CountItems(), std::int32_t(r.faces));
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
