// Tests - the library's writer on the documents the library reads: every PLY file the tests find, read,
// written in each encoding and read again, gives the same document, value by value, and the same scene.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "PlyDocumentWriter.h"
#include "ReadPly.h"
#include "pFace.h"
#include "support/DocumentFixtures.h"
#include "support/PlyFilesUnder.h"

namespace {

// Two values of the type, bit for bit; through ASCII a NaN keeps only its
// sign.
bool SameValue(ostrel::PlyType type, const unsigned char* a, const unsigned char* b, bool ascii) {
  // Equal bytes settle it for every type, NaNs with the same payload included. Comparing bytes
  // also tells 0 from -0, which == would not.
  const std::size_t width = ostrel::PlyTypeSize(type);
  if (std::memcmp(a, b, width) == 0) return true;
  if (!ascii) return false;
  if (type == ostrel::PlyType::Float) {
    float x, y;
    // Copied instead of cast, since a byte pointer promises neither the alignment nor the type of
    // a float.
    std::memcpy(&x, a, 4), std::memcpy(&y, b, 4);
    return std::isnan(x) && std::isnan(y) && std::signbit(x) == std::signbit(y);
  }
  if (type == ostrel::PlyType::Double) {
    double x, y;
    std::memcpy(&x, a, 8), std::memcpy(&y, b, 8);
    return std::isnan(x) && std::isnan(y) && std::signbit(x) == std::signbit(y);
  }
  // Integers have no NaN, so differing bytes are a real difference even after a trip through text.
  return false;
}

// Value i of a view (item k of instance i of a list), as the bytes of its
// own type.
template <typename T>
void Put(std::vector<unsigned char>& out, T value) {
  // The size becomes exactly that of the type, which is the width SameValue reads from the pointer
  // it is given.
  out.resize(sizeof value);
  std::memcpy(out.data(), &value, sizeof value);
}

// The type of a view is known only at run time, while As needs it as a template argument, so the
// switch picks the matching one. The bytes are those of the value in memory, whatever the byte
// order of the file it came from.
std::vector<unsigned char> ScalarBytes(const ostrel::PlyScalarView& view, std::size_t i) {
  std::vector<unsigned char> out;
  switch (view.type()) {
    case ostrel::PlyType::Char:
      Put(out, view.As<std::int8_t>()[i]);
      break;
    case ostrel::PlyType::UChar:
      Put(out, view.As<std::uint8_t>()[i]);
      break;
    case ostrel::PlyType::Short:
      Put(out, view.As<std::int16_t>()[i]);
      break;
    case ostrel::PlyType::UShort:
      Put(out, view.As<std::uint16_t>()[i]);
      break;
    case ostrel::PlyType::Int:
      Put(out, view.As<std::int32_t>()[i]);
      break;
    case ostrel::PlyType::UInt:
      Put(out, view.As<std::uint32_t>()[i]);
      break;
    case ostrel::PlyType::Float:
      Put(out, view.As<float>()[i]);
      break;
    // Double is the type left over after the cases above.
    default:
      Put(out, view.As<double>()[i]);
      break;
  }
  return out;
}

// The same for lists, with k below Count(i). The vector is returned by value; the comparisons
// below use its data() within a single expression, at whose end the temporary is destroyed.
std::vector<unsigned char> ItemBytes(const ostrel::PlyListView& view, std::size_t i, std::size_t k) {
  std::vector<unsigned char> out;
  switch (view.itemType()) {
    case ostrel::PlyType::Char:
      Put(out, view.Items<std::int8_t>(i)[k]);
      break;
    case ostrel::PlyType::UChar:
      Put(out, view.Items<std::uint8_t>(i)[k]);
      break;
    case ostrel::PlyType::Short:
      Put(out, view.Items<std::int16_t>(i)[k]);
      break;
    case ostrel::PlyType::UShort:
      Put(out, view.Items<std::uint16_t>(i)[k]);
      break;
    case ostrel::PlyType::Int:
      Put(out, view.Items<std::int32_t>(i)[k]);
      break;
    case ostrel::PlyType::UInt:
      Put(out, view.Items<std::uint32_t>(i)[k]);
      break;
    case ostrel::PlyType::Float:
      Put(out, view.Items<float>(i)[k]);
      break;
    default:
      Put(out, view.Items<double>(i)[k]);
      break;
  }
  return out;
}

// The header of the copy is the original's, with the instances read as its
// counts; every value is the same.
void ExpectSameDocument(const ostrel::PlyDocument& original, const ostrel::PlyDocument& copy, bool ascii) {
  EXPECT_EQ(copy.version, original.version.empty() ? "1.0" : original.version);
  // A failed ASSERT leaves only this helper, not the test that called it. It is used for sizes,
  // since the loops index both sides with the same counter.
  ASSERT_EQ(copy.comments.size(), original.comments.size());
  for (std::size_t c = 0; c < copy.comments.size(); ++c) {
    EXPECT_EQ(copy.comments[c].text, original.comments[c].text);
    EXPECT_EQ(copy.comments[c].kind, original.comments[c].kind);
    EXPECT_EQ(copy.comments[c].declarationsBefore, original.comments[c].declarationsBefore);
  }
  ASSERT_EQ(copy.Elements().size(), original.Elements().size());
  for (std::size_t e = 0; e < copy.Elements().size(); ++e) {
    const ostrel::PlyElementInfo &a = original.Elements()[e], &b = copy.Elements()[e];
    SCOPED_TRACE("element " + a.name);
    EXPECT_EQ(b.name, a.name);
    // A file that was cut short may declare more than it holds. If it declares 10 instances and 7
    // were read, the copy must declare 7 and deliver 7.
    EXPECT_EQ(b.count, a.read);
    EXPECT_EQ(b.read, a.read);
    ASSERT_EQ(b.properties.size(), a.properties.size());
    for (std::size_t p = 0; p < a.properties.size(); ++p) {
      const ostrel::PlyPropertyInfo &pa = a.properties[p], &pb = b.properties[p];
      SCOPED_TRACE("property " + pa.name);
      EXPECT_EQ(pb.name, pa.name);
      EXPECT_EQ(pb.type, pa.type);
      EXPECT_EQ(pb.countType, pa.countType);
      // The words are compared besides the types, because one type can be spelt in two ways, such
      // as uchar and uint8.
      EXPECT_EQ(pb.typeWord, pa.typeWord);
      EXPECT_EQ(pb.countTypeWord, pa.countTypeWord);
      // Both sides must hold the values, as the views taken below have nothing to compare
      // otherwise.
      ASSERT_TRUE(pa.kept && pb.kept);
      // Differences are counted and checked once per property, so a badly written one gives a
      // single failure with a number and not one for each value.
      std::size_t differ = 0;
      if (pa.isList) {
        const ostrel::PlyListView la = original.List(a.name, pa.name), lb = copy.List(b.name, pb.name);
        ASSERT_EQ(lb.size(), la.size());
        for (std::size_t i = 0; i < la.size(); ++i) {
          // Asserted before the items are read, so that k is in range on both sides.
          ASSERT_EQ(lb.Count(i), la.Count(i)) << i;
          for (std::size_t k = 0; k < la.Count(i); ++k)
            differ += !SameValue(pa.type, ItemBytes(la, i, k).data(), ItemBytes(lb, i, k).data(), ascii);
        }
      } else {
        const ostrel::PlyScalarView sa = original.Scalar(a.name, pa.name), sb = copy.Scalar(b.name, pb.name);
        ASSERT_EQ(sb.size(), sa.size());
        for (std::size_t i = 0; i < sa.size(); ++i)
          differ += !SameValue(pa.type, ScalarBytes(sa, i).data(), ScalarBytes(sb, i).data(), ascii);
      }
      EXPECT_EQ(differ, 0u);
    }
  }
}

// Compares the first object of each scene, so both need at least one. Coordinates go through
// SameValue with the same allowance for NaN as the document's values, while face indices must
// match exactly and in order.
void ExpectSameScene(const pScene& original, const pScene& copy, bool ascii) {
  const pObject &a = *original.objects[0], &b = *copy.objects[0];
  ASSERT_EQ(b.vertices->CountItems(), a.vertices->CountItems());
  std::size_t differ = 0;
  for (std::int32_t i = 0; i < a.vertices->CountItems(); ++i) {
    const pPoint3 &p = (*a.vertices)[i], &q = (*b.vertices)[i];
    // Copied into arrays so that one loop can step through the three coordinates.
    const float pa[3] = {p.x, p.y, p.z}, qa[3] = {q.x, q.y, q.z};
    for (int k = 0; k < 3; ++k)
      differ += !SameValue(ostrel::PlyType::Float, reinterpret_cast<const unsigned char*>(pa + k),
                           reinterpret_cast<const unsigned char*>(qa + k), ascii);
  }
  EXPECT_EQ(differ, 0u);
  ASSERT_EQ(b.faces.CountItems(), a.faces.CountItems());
  for (std::int32_t f = 0; f < a.faces.CountItems(); ++f) {
    ASSERT_EQ(b.faces[f]->count, a.faces[f]->count);
    for (std::int32_t k = 0; k < a.faces[f]->count; ++k) ASSERT_EQ((*b.faces[f])[k], (*a.faces[f])[k]);
  }
  // The ! turns each pointer into a bool: what is compared is whether the attribute is there, not
  // its address or its values.
  EXPECT_EQ(!b.normals, !a.normals);
  EXPECT_EQ(!b.colours, !a.colours);
  EXPECT_EQ(!b.texCoords, !a.texCoords);
}

// The files come from the examples, from the fixtures written out here and from two installed
// model directories. Each is read once, and that original is then held against three copies, one
// for each encoding.
TEST(EveryPlyFile, WrittenByTheLibraryInEachEncodingReadsBackToTheSameDocumentAndScene) {
  // The process id in the name keeps test runs going on at the same time out of each other's
  // files.
  const std::string dir =
      (std::filesystem::temp_directory_path() / ("ostrel-embed-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  std::vector<std::string> files;
  AddPlyFilesUnder(PLY_EXAMPLES_DIR, files);
  for (const fixtures::Fixture& fixture : fixtures::All()) {
    const std::string path = dir + "/" + fixture.name + ".ply";
    // The fixtures are put on disk so that they take the same path through ReadPly as the other
    // files.
    const std::string bytes = fixture.bytes(PlyEncoding::BigEndian);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    files.push_back(path);
  }
  for (const char* installed : {ASSIMP_MODELS_DIR, CGAL_DEMO_DIR}) AddPlyFilesUnder(installed, files);
  int compared = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const PlyReadResult original = ostrel::ReadPly(file, ostrel::PlyReadOptions());
    // A file that gives no scene leaves nothing to compare, so it is passed by and not counted as
    // a failure.
    if (!original.scene) continue;
    // A text here means the document cannot be written, so the round trip does not apply to it.
    if (!ostrel::PlyWriteProblem(*original.document).empty()) continue;
    ++compared;
    for (ostrel::PlyFormat format : {ostrel::PlyFormat::Ascii, ostrel::PlyFormat::BinaryLittleEndian,
                                     ostrel::PlyFormat::BinaryBigEndian}) {
      SCOPED_TRACE(int(format));
      // One path serves all rounds; the previous copy's result is destroyed at the end of its
      // round, before the next write replaces the file.
      const std::string copyPath = dir + "/copy.ply";
      ASSERT_EQ(ostrel::WritePlyDocument(*original.document, format, copyPath), "");
      const PlyReadResult copy = ostrel::ReadPly(copyPath, ostrel::PlyReadOptions());
      ASSERT_TRUE(copy.scene) << copy.error;
      // Holds even if the original was cut short, because the copy declares only the instances
      // that were read.
      EXPECT_EQ(copy.incomplete, "");
      EXPECT_EQ(copy.document->format, format);
      // Binary formats must keep every bit; only text gets the allowance for NaN.
      const bool ascii = format == ostrel::PlyFormat::Ascii;
      ExpectSameDocument(*original.document, *copy.document, ascii);
      ExpectSameScene(*original.scene, *copy.scene, ascii);
    }
  }
  // Without this the test would pass when the directories are empty or every file is skipped.
  EXPECT_GT(compared, 10);
  std::filesystem::remove_all(dir);
}

}  // namespace
