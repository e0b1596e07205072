// Tests - ostrel --ply writes the whole file back: every element, property, comment and value, in any
// encoding, refuses what PLY cannot hold, and keeps what a file cut short held in full.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunOstrel.h"
#include "SampleEcho.h"
#include "support/DocumentFixtures.h"
#include "support/PlyWriter.h"

namespace {

const PlyEncoding kEncodings[] = {PlyEncoding::Ascii, PlyEncoding::LittleEndian, PlyEncoding::BigEndian};

// ostrel --ply OUT --encoding ENCODING of `in`; the written bytes, or the
// failure.
std::string Copy(const std::string& in, const std::string& out, PlyEncoding encoding, int status = 0) {
  OstrelRun run = RunOstrel({"-q", "--ply", out, "--encoding", EncodingName(encoding), in});
  EXPECT_EQ(run.status, status) << in << " -> " << EncodingName(encoding) << ": " << run.err;
  return ReadFileText(out);
}

// The header's lines up to "end_header" and the data after it.
std::string HeaderOf(const std::string& bytes) { return bytes.substr(0, bytes.find("end_header\n") + 11); }
std::string DataOf(const std::string& bytes) { return bytes.substr(HeaderOf(bytes).size()); }

}  // namespace

namespace fixtures {
void PrintTo(const Fixture& fixture, std::ostream* os) { *os << fixture.name; }
}  // namespace fixtures

namespace {

class LosslessPly : public testing::TestWithParam<fixtures::Fixture> {};

TEST_P(LosslessPly, BinaryInItsOwnEncodingIsByteForByteTheFile) {
  ScratchDir dir;
  for (PlyEncoding encoding : {PlyEncoding::LittleEndian, PlyEncoding::BigEndian}) {
    SCOPED_TRACE(EncodingName(encoding));
    const std::string original = GetParam().bytes(encoding);
    const std::string in = dir.Write("in.ply", original);
    EXPECT_TRUE(Copy(in, dir.Path("copy.ply"), encoding) == original);
  }
}

TEST_P(LosslessPly, EveryValueSurvivesEachEncodingBitForBit) {
  // Through any encoding and back to little-endian, the bytes are the
  // little-endian file's: ASCII floats and doubles read back to their bits.
  ScratchDir dir;
  const std::string reference = GetParam().bytes(PlyEncoding::LittleEndian);
  for (PlyEncoding from : kEncodings)
    for (PlyEncoding to : kEncodings) {
      SCOPED_TRACE(std::string(EncodingName(from)) + " -> " + EncodingName(to));
      const std::string in = dir.Write("in.ply", GetParam().bytes(from));
      const std::string copy = Copy(in, dir.Path("copy.ply"), to);
      EXPECT_EQ(HeaderOf(copy), HeaderOf(GetParam().bytes(to)));
      EXPECT_TRUE(Copy(dir.Path("copy.ply"), dir.Path("back.ply"), PlyEncoding::LittleEndian) == reference);
    }
}

TEST_P(LosslessPly, TheCopyGivesTheSameSceneAndEcho) {
  ScratchDir dir;
  for (PlyEncoding encoding : kEncodings) {
    SCOPED_TRACE(EncodingName(encoding));
    const std::string in = dir.Write("in.ply", GetParam().bytes(encoding));
    Copy(in, dir.Path("copy.ply"), encoding);
    // Each OBJ in a folder of its own, under one name, so that the
    // material libraries they name are named alike.
    dir.MakeDirectory("a");
    dir.MakeDirectory("b");
    OstrelRun original = RunOstrel({"--obj", dir.Path("a/model.obj"), in});
    OstrelRun copy = RunOstrel({"--obj", dir.Path("b/model.obj"), dir.Path("copy.ply")});
    EXPECT_EQ(copy.status, 0);
    EXPECT_EQ(Substitute(copy.out, {{"copy.ply", "in.ply"}}), original.out);
    EXPECT_EQ(Substitute(copy.err, {{"/b/", "/a/"}}), original.err);
    EXPECT_TRUE(ReadFileText(dir.Path("b/model.obj")) == ReadFileText(dir.Path("a/model.obj")));
    EXPECT_EQ(ReadFileText(dir.Path("b/model.mtl")), ReadFileText(dir.Path("a/model.mtl")));
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LosslessPly, testing::ValuesIn(fixtures::All()),
                         [](const auto& info) { return info.param.name; });

TEST(LosslessPly, AsciiFloatsAreTheShortestTextOfTheirBits) {
  ScratchDir dir;
  PlyWriter ply(PlyEncoding::LittleEndian);
  ply.Declare("element vertex 1").Declare("property float x").Declare("property float y");
  ply.Declare("property float z").Declare("property double t");
  ply.Put("float", 0.1).Put("float", 1e-45).Put("float", -0.0).Put("double", 4100000.123).EndLine();
  const std::string copy = Copy(dir.Write("in.ply", ply.Bytes()), dir.Path("copy.ply"), PlyEncoding::Ascii);
  EXPECT_EQ(DataOf(copy), "0.1 1e-45 -0 4100000.123\n");
}

TEST(LosslessPly, ATypeWordThatNamesNoTypeIsRefusedAndNothingIsWritten) {
  ScratchDir dir;
  for (PlyEncoding encoding : kEncodings) {
    SCOPED_TRACE(EncodingName(encoding));
    PlyWriter ply(encoding);
    ply.Declare("element vertex 1").Declare("property float x").Declare("property float y");
    ply.Declare("property float z").Declare("property flaot confidence");
    ply.Put("float", 1).Put("float", 2).Put("float", 3).EndLine();
    const std::string out = dir.Path("copy.ply");
    OstrelRun run = RunOstrel({"-q", "--ply", out, dir.Write("in.ply", ply.Bytes())});
    EXPECT_EQ(run.status, 1);
    // After the line that the file, whose data that value cannot be read
    // from, is cut short.
    const std::string refusal =
        "ostrel: " + out +
        ": not written: element vertex property confidence: the type word 'flaot' names no type\n";
    ASSERT_GE(run.err.size(), refusal.size());
    EXPECT_EQ(run.err.substr(run.err.size() - refusal.size()), refusal);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2);
    EXPECT_FALSE(FileExists(out));
  }
}

TEST(LosslessPly, AFileCutShortIsWrittenAsWhatWasReadInFull) {
  ScratchDir dir;
  for (PlyEncoding encoding : kEncodings) {
    SCOPED_TRACE(EncodingName(encoding));
    const std::string whole = fixtures::CamerasEdgesMaterials(encoding);
    // Cut inside the second edge: the camera, the points and one edge are
    // whole; the material is not reached.
    const std::size_t secondEdge = encoding == PlyEncoding::Ascii ? whole.find("\n1 4000000000 0 \n") + 1
                                                                  : HeaderOf(whole).size() + 16 + 3 * 13 + 10;
    const std::string cut = whole.substr(0, secondEdge + 3);
    const std::string copy = Copy(dir.Write("in.ply", cut), dir.Path("copy.ply"), encoding, 3);
    const std::string header = HeaderOf(copy);
    EXPECT_NE(header.find("element camera 1\n"), std::string::npos) << header;
    EXPECT_NE(header.find("element vertex 3\n"), std::string::npos) << header;
    EXPECT_NE(header.find("element edge 1\n"), std::string::npos) << header;
    EXPECT_NE(header.find("element material 0\n"), std::string::npos) << header;
    // What was read is the start of the file's data.
    if (encoding != PlyEncoding::Ascii) {
      EXPECT_TRUE(DataOf(whole).compare(0, DataOf(copy).size(), DataOf(copy)) == 0);
    }
    // And reads in full.
    EXPECT_EQ(RunOstrel({"-q", dir.Path("copy.ply")}).status, 0);
  }
}

}  // namespace

namespace {

TEST(LosslessPly, PropertiesAndElementsThatShareANameAreEachKept) {
  ScratchDir dir;
  for (PlyEncoding encoding : {PlyEncoding::LittleEndian, PlyEncoding::BigEndian}) {
    SCOPED_TRACE(EncodingName(encoding));
    PlyWriter ply(encoding);
    ply.Declare("element vertex 2").Declare("property float x").Declare("property float y");
    ply.Declare("property float z").Declare("property uchar x");
    ply.Declare("element extra 1").Declare("property short a");
    ply.Declare("element extra 1").Declare("property double a");
    for (int i = 0; i < 2; ++i)
      ply.Put("float", i + 0.5).Put("float", 2).Put("float", 3).Put("uchar", 200 + i);
    ply.Put("short", -7).Put("double", 0.1);
    const std::string in = dir.Write("in.ply", ply.Bytes());
    EXPECT_TRUE(Copy(in, dir.Path("copy.ply"), encoding) == ply.Bytes());
  }
}

}  // namespace

namespace {

TEST(LosslessPly, ANegativeListCountIsWrittenAsAnEmptyList) {
  // The instance holds no items, and the document no sign of its count: the
  // copy's list is empty, a face without corners.
  ScratchDir dir;
  PlyWriter ply(PlyEncoding::Ascii);
  ply.Declare("element vertex 3")
      .Declare("property float x")
      .Declare("property float y")
      .Declare("property float z");
  ply.Declare("element face 2").Declare("property list char int vertex_indices");
  ply.Raw("0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n-1\n");
  const std::string copy = Copy(dir.Write("in.ply", ply.Bytes()), dir.Path("copy.ply"), PlyEncoding::Ascii);
  EXPECT_EQ(DataOf(copy), "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n0\n");
}

}  // namespace
