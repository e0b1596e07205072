// Tests - documents built from a program's own arrays: what is accepted, what is refused, and copies.
#include "PlyDocument.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using ostrel::PlyDocument;
using ostrel::PlyType;

// Builds documents in memory through AddElement, AddScalar and AddList, and checks what they hold
// and what they refuse. Each of these calls returns an error text that is empty on success, hence
// the comparisons with "". An element is added with its instance count first, and properties are
// then attached to it by name. The first test reads the values back through views and from a
// detached copy; the second gathers the refusals.
TEST(PlyDocumentBuilt, HoldsCopiesOfTheCallersArrays) {
  PlyDocument doc;
  doc.format = ostrel::PlyFormat::BinaryLittleEndian;
  doc.version = "1.0";
  doc.AddComment("made by hand");
  ASSERT_EQ(doc.AddElement("vertex", 3), "");
  std::vector<double> x = {1.5, -2, 1e300};
  ASSERT_EQ(doc.AddScalar("vertex", "x", x), "");
  x[0] = 0;  // the document holds its own copy
  const std::vector<std::uint8_t> red = {0, 128, 255};
  ASSERT_EQ(doc.AddScalar("vertex", "red", red), "");
  doc.AddObjInfo("after the vertex");
  ASSERT_EQ(doc.AddElement("face", 2), "");
  // One more offset than there are instances: list i runs from offsets[i] up to, but not
  // including, offsets[i + 1]. List 0 is thus 0, 1, 2 and list 1 is 2, 1, 0, 5, with a count of 7
  // - 3 = 4.
  const std::uint64_t offsets[] = {0, 3, 7};
  const std::int32_t items[] = {0, 1, 2, 2, 1, 0, 5};
  ASSERT_EQ(doc.AddList("face", "vertex_indices", PlyType::UChar, PlyType::Int, offsets, 2, items), "");

  EXPECT_EQ(doc.Scalar("vertex", "x").As<double>()[0], 1.5);
  EXPECT_EQ(doc.Scalar("vertex", "red").As<std::uint8_t>()[2], 255);
  const auto list = doc.List("face", "vertex_indices");
  ASSERT_TRUE(list.ok()) << list.error();
  EXPECT_EQ(list.Count(1), 4u);
  EXPECT_EQ(list.Items<std::int32_t>(1)[3], 5);
  // The number is already 1 before any element is added; the element vertex and its properties x
  // and red take it to 4.
  EXPECT_EQ(doc.comments[0].declarationsBefore, 1u);
  EXPECT_EQ(doc.comments[1].declarationsBefore, 4u);
  // No type word was given; it follows from the vector's std::uint8_t values.
  EXPECT_EQ(doc.Elements()[0].properties[1].typeWord, "uchar");

  const PlyDocument copy = doc.Detached();
  EXPECT_EQ(copy.List("face", "vertex_indices").Items<std::int32_t>(0)[2], 2);
  EXPECT_EQ(copy.Scalar("vertex", "x").As<double>()[2], 1e300);
}

TEST(PlyDocumentBuilt, InconsistentArraysAreRefusedWithTheReason) {
  PlyDocument doc;
  ASSERT_EQ(doc.AddElement("vertex", 2), "");
  const float two[] = {1, 2};
  // Instance 1 would run from 2 back to 1, a negative length that unsigned offsets cannot express.
  const std::uint64_t falling[] = {0, 2, 1};
  const std::uint64_t tooLong[] = {0, 300};
  const std::uint64_t fromOne[] = {1, 2, 3};
  // The calls run in order while this array is being filled, before the loop compares anything.
  // Later cases rely on the refused ones having left the element vertex with its 2 instances.
  const struct {
    std::string error;
    const char* expected;
  } cases[] = {
      {doc.AddElement("vertex", 1), "element vertex is already held"},
      {doc.AddElement("", 1), "an element needs a name"},
      {doc.AddScalar("vertex", "x", PlyType::Float, two, 3), "vertex x: 3 values for 2 instances"},
      {doc.AddScalar("edge", "x", PlyType::Float, two, 2), "no element \"edge\""},
      {doc.AddScalar("vertex", "x", PlyType::None, two, 2), "vertex x: no type"},
      {doc.AddList("vertex", "l", PlyType::Float, PlyType::Int, falling, 2, two),
       "vertex l: a list count must be an integer type"},
      {doc.AddList("vertex", "l", PlyType::UChar, PlyType::Float, falling, 2, two),
       "vertex l: offsets fall at instance 1"},
      {doc.AddList("vertex", "l", PlyType::UChar, PlyType::Float, fromOne, 2, two),
       "vertex l: the first offset is not 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.error, c.expected);
  PlyDocument one;
  ASSERT_EQ(one.AddElement("e", 1), "");
  // The storage really has the 300 items the offsets speak of; only the uchar count, which ends at
  // 255, stands in the way.
  std::vector<float> many(300);
  EXPECT_EQ(one.AddList("e", "l", PlyType::UChar, PlyType::Float, tooLong, 1, many.data()),
            "e l: instance 0 has more items than a uchar count can say");
  ASSERT_EQ(doc.AddScalar("vertex", "x", PlyType::Float, two, 2), "");
  EXPECT_EQ(doc.AddScalar("vertex", "x", PlyType::Float, two, 2), "element vertex already has property x");
  // Only the one accepted x is there: neither the refused calls nor the duplicate left a property
  // behind.
  EXPECT_EQ(doc.Elements()[0].properties.size(), 1u);
}

}  // namespace
