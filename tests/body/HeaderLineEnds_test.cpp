// Tests - a body read after a header whose lines end in CRLF, or in a lone carriage return.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScratchFileTest.h"
#include "pScene.h"
#include "support/MemoryReader.h"
#include "support/PlyWriter.h"

namespace {

// What a parse made: its status, its echo and the scene's points and face
// indices as plain values.
struct Parsed {
  std::int32_t status = -1;
  std::string echo;
  std::vector<float> points;
  std::vector<std::int32_t> faces;
  bool operator==(const Parsed& other) const {
    return status == other.status && echo == other.echo && points == other.points && faces == other.faces;
  }
};

void PrintTo(const Parsed& parsed, std::ostream* os) { *os << parsed.echo; }

class HeaderLineEnds : public ScratchFileTest, public ::testing::WithParamInterface<PlyEncoding> {
protected:
  // Four points, a triangle and a quad; a body read one byte off gives
  // other points. A comment runs to a line feed, so only a header with line
  // feeds has one.
  PlyWriter Model(bool comment) const {
    PlyWriter writer(GetParam());
    if (comment) writer.Declare("comment written with CRLF line ends");
    writer.Declare("element vertex 4")
        .Declare("property float x")
        .Declare("property float y")
        .Declare("property float z")
        .Declare("element face 2")
        .Declare("property list uchar int vertex_indices");
    const float points[4][3] = {{10, 0, 0}, {1, 2, 3}, {-4, 5.5f, 6}, {7, 8, -9}};
    for (const auto& point : points)
      writer.Put("float", point[0]).Put("float", point[1]).Put("float", point[2]).EndLine();
    writer.Put("uchar", 3).Put("int", 0).Put("int", 1).Put("int", 2).EndLine();
    writer.Put("uchar", 4).Put("int", 0).Put("int", 1).Put("int", 2).Put("int", 3).EndLine();
    return writer;
  }

  // window 0: from memory; otherwise from a file read through a window of
  // that many bytes.
  Parsed Parse(const std::string& bytes, std::size_t window = 0) {
    Parsed parsed;
    MemoryReader in(bytes);
    if (window > 0) {
      WriteFile(bytes);
      in.reader.binLexer->GetInput()->SetWindowSize(window);
      EXPECT_EQ(in.reader.SetInput(entry_ref(path.c_str()), 0), 0) << in.reader.InputError();
    }
    parsed.status = in.reader.Parse();
    parsed.echo = in.Echo();
    if (const auto* scene = static_cast<const pScene*>(in.reader.result)) {
      const pObject& object = *scene->objects[0];
      for (std::int32_t i = 0; object.vertices && i < object.vertices->CountItems(); ++i) {
        const pPoint3& p = (*object.vertices)[i];
        parsed.points.insert(parsed.points.end(), {p.x, p.y, p.z});
      }
      for (std::int32_t f = 0; f < object.faces.CountItems(); ++f) {
        const pFace& face = *object.faces[f];
        parsed.faces.push_back(face.count);
        parsed.faces.insert(parsed.faces.end(), face.Indices(), face.Indices() + face.count);
      }
    }
    return parsed;
  }
};

PLY_ALL_ENCODINGS(HeaderLineEnds);

std::string WithLineEnds(const std::string& header, const std::string& ending) {
  std::string text;
  for (char c : header) {
    if (c == '\n')
      text += ending;
    else
      text += c;
  }
  return text;
}

TEST_P(HeaderLineEnds, CrlfHeaderReadsAsTheLineFeedOneDoes) {
  const PlyWriter model = Model(true);
  const Parsed reference = Parse(model.Bytes());
  ASSERT_EQ(reference.status, 0);
  ASSERT_EQ(reference.points.size(), 12u);
  ASSERT_EQ(reference.points[0], 10.0f);
  ASSERT_EQ(reference.faces.size(), 9u);

  const std::string crlf = WithLineEnds(model.Header(), "\r\n");
  const std::string bytes = crlf + model.Body();
  EXPECT_EQ(Parse(bytes), reference);
  // Through a file window that ends between the carriage return and the
  // line feed, and one that ends right after the line feed.
  EXPECT_EQ(Parse(bytes, crlf.size() - 1), reference);
  EXPECT_EQ(Parse(bytes, crlf.size()), reference);
}

TEST_P(HeaderLineEnds, LoneCarriageReturnsEndTheHeaderWithTheirOwnByte) {
  const PlyWriter model = Model(false);
  const Parsed reference = Parse(model.Bytes());
  const std::string cr = WithLineEnds(model.Header(), "\r");
  EXPECT_EQ(Parse(cr + model.Body()), reference);
  EXPECT_EQ(Parse(cr + model.Body(), cr.size()), reference);
}

}  // namespace
