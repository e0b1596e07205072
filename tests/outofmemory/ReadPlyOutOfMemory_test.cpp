// Tests - the embedding library with each allocation of a read made to fail in turn: the whole scene, or
// PLY_READ_FAILED with ENOMEM, and never an exception.
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <string>

#include <gtest/gtest.h>

#include "ReadPly.h"
#include "support/PlyWriter.h"

namespace {

using Control = void (*)(long);
using Disarm = long (*)();

// Flattens a read into one string, so that two scenes can be compared with ==. It holds the
// counts, the raw vertex bytes, a mark for each optional array and the face indices. Only the
// presence of normals, colours and texture coordinates is recorded, not their values.
std::string Counts(const PlyReadResult& read) {
  if (!read.scene) return "no scene";
  const pObject& main = *read.scene->objects[0];
  std::string text =
      std::to_string(main.vertices->CountItems()) + " " + std::to_string(main.faces.CountItems());
  text.append(reinterpret_cast<const char*>(main.vertices->GetItems()),
              std::size_t(main.vertices->CountItems()) * sizeof(pPoint3));
  // An optional array lost to a failed allocation would turn its plus into a minus.
  for (const auto* array : {static_cast<const void*>(main.normals), static_cast<const void*>(main.colours),
                            static_cast<const void*>(main.texCoords)})
    text += array ? " +" : " -";
  for (std::int32_t f = 0; f < main.faces.CountItems(); ++f) {
    const pFace& face = *main.faces[f];
    // Each index takes 4 bytes, so a triangle adds 12.
    text.append(reinterpret_cast<const char*>(face.Indices()), std::size_t(face.count) * 4);
  }
  return text;
}

}  // namespace

// One read without a failure gives the expected scene and the number of allocations; the read is
// then repeated with each of them failing in turn.
TEST(ReadPlyOutOfMemory, EveryFailedAllocationGivesTheSceneOrEnomem) {
  const auto arm = reinterpret_cast<Control>(::dlsym(RTLD_DEFAULT, "AllocFaultArm"));
  const auto disarm = reinterpret_cast<Disarm>(::dlsym(RTLD_DEFAULT, "AllocFaultDisarm"));
  if (!arm || !disarm) GTEST_SKIP() << "the allocation fault shim is not preloaded";
  PlyWriter ply(PlyEncoding::Ascii);
  ply.Declare("element vertex 4");
  for (const char* name : {"x", "y", "z", "nx", "ny", "nz"})
    ply.Declare(std::string("property float ") + name);
  ply.Declare("property uchar red").Declare("property uchar green").Declare("property uchar blue");
  ply.Declare("element face 2").Declare("property list uchar int vertex_indices");
  for (int v = 0; v < 4; ++v) {
    // Vertices 0 to 3 fall on (0,0), (1,0), (0,1) and (1,1), so the two triangles below share the
    // diagonal from 0 to 3.
    ply.Put("float", v % 2)
        .Put("float", v / 2)
        .Put("float", 0)
        .Put("float", 0)
        .Put("float", 0)
        .Put("float", 1);
    ply.Put("uchar", 60 * v).Put("uchar", 1).Put("uchar", 2).EndLine();
  }
  ply.Put("uchar", 3).Put("int", 0).Put("int", 1).Put("int", 3).EndLine();
  ply.Put("uchar", 3).Put("int", 0).Put("int", 3).Put("int", 2).EndLine();
  const std::string bytes = ply.Bytes();

  // Zero plans no failure.
  arm(0);
  PlyReadResult whole = ReadPlyMemory(bytes.data(), bytes.size(), "model.ply");
  long made = disarm();
  ASSERT_EQ(whole.status, PLY_READ_OK);
  const std::string expected = Counts(whole);
  int failed = 0;
  for (long k = 1; k <= made; ++k) {
    SCOPED_TRACE("allocation " + std::to_string(k) + " of " + std::to_string(made));
    arm(k);
    PlyReadResult read = ReadPlyMemory(bytes.data(), bytes.size(), "model.ply");
    // Disarmed before the checks, whose own strings allocate too.
    disarm();
    // A read may get past a failed allocation, but must then deliver the same scene as the
    // undisturbed one.
    if (read.status == PLY_READ_OK) {
      EXPECT_EQ(read.errorNumber, 0);
      ASSERT_TRUE(Counts(read) == expected);
      continue;
    }
    ++failed;
    ASSERT_EQ(read.status, PLY_READ_FAILED);
    EXPECT_EQ(read.errorNumber, ENOMEM);
    EXPECT_EQ(read.error, "out of memory");
    EXPECT_EQ(read.scene, nullptr);
  }
  // Without a single failed read, the loop would have proved nothing about the error path.
  EXPECT_GT(failed, 0);
}
