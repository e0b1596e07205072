// Tests - documents built from arrays written as PLY: the header in the document's order, values in each
// encoding, the refusals, and a file written whole or not at all.
#include "PlyDocumentWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace {

using ostrel::PlyDocument;
using ostrel::PlyFormat;
using ostrel::PlyType;

// Runs the stream overload against memory and returns the bytes it produced. A caller that passes
// no error pointer expects success; one that passes it receives the reason and judges it itself.
std::string Written(const PlyDocument& document, PlyFormat format, std::string* error = nullptr) {
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&data, &size);
  const std::string reason = ostrel::WritePlyDocument(document, format, out);
  // The stream has to be closed before data and size are read, since open_memstream brings them up
  // to date only on a flush or close. The buffer then belongs to the caller, hence the free below.
  std::fclose(out);
  std::string bytes(data, size);
  std::free(data);
  if (error)
    *error = reason;
  else
    EXPECT_EQ(reason, "");
  return bytes;
}

// Two points with a double and a uchar each, a face list, comments before
// the format line, between the elements and at the end.
PlyDocument Sample() {
  PlyDocument document;
  document.format = PlyFormat::Ascii;
  document.version = "1.0";
  document.AddElement("vertex", 2);
  // Values that show a loss: near 4.1 million neighbouring floats lie 0.25 apart, so a pass
  // through float would drop the .001, and -0.0 shows whether the sign of zero survives.
  EXPECT_EQ(document.AddScalar("vertex", "x", std::vector<double>{4100000.001, -0.0}), "");
  EXPECT_EQ(document.AddScalar("vertex", "label", std::vector<std::uint8_t>{7, 255}), "");
  document.AddComment("between the elements");
  document.AddElement("face", 2);
  // One offset more than there are faces: face i holds items offsets[i] up to offsets[i + 1], so
  // the first has three and the second has none.
  const std::vector<std::uint64_t> offsets = {0, 3, 3};
  const std::vector<std::int32_t> items = {0, 1, -1};
  EXPECT_EQ(document.AddList("face", "vertex_indices", PlyType::UChar, PlyType::Int, offsets.data(), 2,
                             items.data()),
            "");
  document.AddObjInfo("at the end");
  return document;
}

TEST(WritePlyDocument, HeaderAndValuesInTheDocumentsOrder) {
  const std::string header =
      "ply\nformat ascii 1.0\nelement vertex 2\nproperty double x\nproperty uchar label\n"
      "comment between the elements\nelement face 2\nproperty list uchar int vertex_indices\n"
      "obj_info at the end\nend_header\n";
  // PlyFormat::None falls back to the document's own format, ASCII here. The empty second list
  // still writes its count, as a lone 0.
  EXPECT_EQ(Written(Sample(), PlyFormat::None), header + "4100000.001 7\n-0 255\n3 0 1 -1\n0\n");
  // In binary the values at their widths, little-endian here.
  std::string data(18, '\0');
  // Two rows of nine bytes, a double and then a uchar with no padding: x at 0 and 9, label at 8
  // and 17.
  const double x[2] = {4100000.001, -0.0};
  std::memcpy(&data[0], &x[0], 8);
  data[8] = 7;
  std::memcpy(&data[9], &x[1], 8);
  data[17] = char(255);
  // The length is given because the literal holds zero bytes, which would otherwise end it early:
  // 1 count byte, 3 items of 4 bytes, then 1 count byte of 0 makes 14.
  data += std::string("\x03\x00\x00\x00\x00\x01\x00\x00\x00\xFF\xFF\xFF\xFF\x00", 14);
  // Skips the 16 characters of "ply\nformat ascii", keeping the version and all that follows.
  const std::string littleHeader = "ply\nformat binary_little_endian" + header.substr(16);
  if (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
    EXPECT_EQ(Written(Sample(), PlyFormat::BinaryLittleEndian), littleHeader + data);
  }
}

TEST(WritePlyDocument, CommentsBeforeTheFormatLineStayThere) {
  PlyDocument document = Sample();
  // With 0 declarations before it, the line is due before the format line has been counted.
  document.comments.insert(document.comments.begin(), {ostrel::PlyHeaderLine::Comment, "first", 0});
  const std::string text = Written(document, PlyFormat::BinaryBigEndian);
  EXPECT_EQ(text.substr(0, 44), "ply\ncomment first\nformat binary_big_endian 1");
}

TEST(WritePlyDocument, WhatPlyCannotHoldIsRefusedByName) {
  // Each case damages a fresh Sample in one way and gives the exact reason expected.
  struct Case {
    const char* what;
    void (*spoil)(PlyDocument&);
    std::string reason;
  };
  const Case cases[] = {
      {"a type word naming no type",
       [](PlyDocument& d) {
         d.MutableElements()[0].properties[1].type = PlyType::None;
         d.MutableElements()[0].properties[1].typeWord = "flaot";
       },
       "element vertex property label: the type word 'flaot' names no type"},
      {"a count type word naming no type",
       [](PlyDocument& d) {
         d.MutableElements()[1].properties[0].countType = PlyType::None;
         d.MutableElements()[1].properties[0].countTypeWord = "uchr";
       },
       "element face property vertex_indices: the count type word 'uchr' names no type"},
      {"a name with a space", [](PlyDocument& d) { d.MutableElements()[0].properties[0].name = "my x"; },
       "element vertex property my x: a name PLY cannot hold"},
      {"a column shorter than its element", [](PlyDocument& d) { d.MutableElements()[0].read = 3; },
       "element vertex property x: 2 values for 3 instances"},
      {"a comment with a line end", [](PlyDocument& d) { d.AddComment("two\nlines"); },
       "comment 'two\nlines': a header line cannot hold a line end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlyDocument document = Sample();
    c.spoil(document);
    EXPECT_EQ(ostrel::PlyWriteProblem(document), c.reason);
    std::string error;
    // No bytes at all, not even a header: the problem is looked for before anything is written.
    EXPECT_EQ(Written(document, PlyFormat::Ascii, &error), "");
    EXPECT_EQ(error, c.reason);
  }
}

TEST(WritePlyDocument, AFileIsReplacedWholeOrLeftAsItWas) {
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("ostrel-writer-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/out.ply";
  std::ofstream(path) << "old";
  auto contents = [&] {
    // Opened anew on each call, so it sees whichever file the name stands for after a rename.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  };
  PlyDocument refused = Sample();
  // Five instances against two values is refused before a temporary file is created.
  refused.MutableElements()[0].read = 5;
  EXPECT_NE(ostrel::WritePlyDocument(refused, PlyFormat::Ascii, path), "");
  EXPECT_EQ(contents(), "old");
  EXPECT_EQ(ostrel::WritePlyDocument(Sample(), PlyFormat::Ascii, path), "");
  EXPECT_EQ(contents(), Written(Sample(), PlyFormat::Ascii));
  // Nothing else is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()),
            1);
  // Opening the temporary file fails here with an error other than EEXIST, so no further names are
  // tried.
  EXPECT_NE(ostrel::WritePlyDocument(Sample(), PlyFormat::Ascii, dir + "/missing/out.ply"), "");
  std::filesystem::remove_all(dir);
}

TEST(WritePlyDocument, ALargeBinaryFileIsTheStreamsBytes) {
  // Large enough that a regular file is written through a mapping, in pieces
  // on every thread; the bytes are those a stream gets.
  const std::size_t n = 600000;
  std::vector<double> x(n);
  std::vector<std::uint8_t> flags(n);
  std::vector<std::uint64_t> offsets(n + 1);
  std::vector<std::uint32_t> items;
  for (std::size_t i = 0; i < n; ++i) {
    x[i] = 4.1e6 + double(i) * 1e-3;
    flags[i] = std::uint8_t(i);
    offsets[i] = items.size();
    // Lists of 0 to 3 items in turn, so pieces of equal instance counts can differ in bytes.
    for (std::size_t k = 0; k < i % 4; ++k) items.push_back(std::uint32_t(i + k));
  }
  offsets[n] = items.size();
  PlyDocument document;
  document.AddComment("large");
  document.AddElement("vertex", std::int64_t(n));
  ASSERT_EQ(document.AddScalar("vertex", "x", x), "");
  ASSERT_EQ(document.AddScalar("vertex", "flags", flags), "");
  ASSERT_EQ(document.AddList("vertex", "links", PlyType::UChar, PlyType::UInt, offsets.data(), n,
                             items.data()),
            "");
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("ostrel-writer-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  for (PlyFormat format : {PlyFormat::BinaryLittleEndian, PlyFormat::BinaryBigEndian}) {
    // A memory stream has no regular file behind it, so these bytes come from the fwrite path.
    const std::string streamed = Written(document, format);
    // Below 4 MiB the mapped path declines, and both sides would come from the stream. Here rows
    // take 10 bytes plus 6 of items on average, about 9.6 MB.
    ASSERT_GT(streamed.size(), std::size_t(4) << 20);
    // A file opened as ostrel opens its outputs, with something before.
    std::FILE* out = std::fopen((dir + "/big.ply").c_str(), "wb");
    // Still in the stream's buffer when the writer is called, so it must be flushed before the
    // file's end is measured; the document then starts at byte 6.
    std::fputs("prefix", out);
    EXPECT_EQ(ostrel::WritePlyDocument(document, format, out), "");
    // Lands after the document only if the stream's position was moved past the mapped bytes.
    std::fputs("suffix", out);
    std::fclose(out);
    std::ifstream file(dir + "/big.ply", std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Compared inside EXPECT_TRUE, so a failure does not print megabytes of binary.
    EXPECT_TRUE(written == "prefix" + streamed + "suffix");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
