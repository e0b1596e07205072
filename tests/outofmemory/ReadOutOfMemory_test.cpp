// Tests - every allocation of a threaded read made to fail in turn: the read gives the whole scene or fails
// as out of memory.
//
// The executable runs with tests/support/AllocFaultShim.cpp preloaded (see
// tests/CMakeLists.txt); without it (the sanitizers' builds) the tests skip.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pScene.h"
#include "support/DocumentBits.h"
#include "support/MemoryReader.h"
#include "support/PlyWriter.h"

namespace {

using Arm = void (*)(long);
using Disarm = long (*)();

// The shim's controls, or null when it is not preloaded.
Arm FindArm() { return reinterpret_cast<Arm>(::dlsym(RTLD_DEFAULT, "AllocFaultArm")); }
Disarm FindDisarm() { return reinterpret_cast<Disarm>(::dlsym(RTLD_DEFAULT, "AllocFaultDisarm")); }
Arm FindThreads() { return reinterpret_cast<Arm>(::dlsym(RTLD_DEFAULT, "AllocFaultThreads")); }

// A file of every kind of element the threaded readers take: vertices of
// fixed width with every attribute, or with a list, so that their counts
// are walked; triangles all alike (framed), or faces of varying counts and
// an extra list (walked); triangle strips.
std::string Model(PlyEncoding encoding, bool walked) {
  constexpr int kSide = 6, kVertices = kSide * kSide;
  PlyWriter ply(encoding);
  ply.Declare("element vertex " + std::to_string(kVertices))
      .Declare("property float x")
      .Declare("property float y")
      .Declare("property float z");
  if (walked)
    ply.Declare("property list uchar float weights");
  else
    ply.Declare("property float nx")
        .Declare("property float ny")
        .Declare("property float nz")
        .Declare("property uchar red")
        .Declare("property uchar green")
        .Declare("property uchar blue")
        .Declare("property float s")
        .Declare("property float t");
  const int cells = (kSide - 1) * (kSide - 1);
  ply.Declare("element face " + std::to_string(walked ? cells : 2 * cells))
      .Declare("property list uchar int vertex_indices");
  if (walked) ply.Declare("property list uchar uchar flags");
  ply.Declare("element tristrips 1").Declare("property list int int vertex_indices");
  for (int v = 0; v < kVertices; ++v) {
    const int x = v % kSide, y = v / kSide;
    ply.Put("float", x * 0.5).Put("float", y * 0.25).Put("float", (x * y) % 3);
    if (walked) {
      ply.Put("uchar", v % 3);
      for (int k = 0; k < v % 3; ++k) ply.Put("float", k + 0.5);
    } else {
      ply.Put("float", 0).Put("float", 0).Put("float", 1);
      ply.Put("uchar", v * 7 % 256).Put("uchar", v * 3 % 256).Put("uchar", 255);
      ply.Put("float", x / 5.0).Put("float", y / 5.0);
    }
    ply.EndLine();
  }
  for (int c = 0; c < cells; ++c) {
    const int a = c / (kSide - 1) * kSide + c % (kSide - 1), b = a + 1, d = a + kSide, e = d + 1;
    if (walked) {
      // Quads, and every third a pentagon with a repeated corner.
      const bool five = c % 3 == 0;
      ply.Put("uchar", five ? 5 : 4).Put("int", a).Put("int", b).Put("int", e).Put("int", d);
      if (five) ply.Put("int", a);
      ply.Put("uchar", c % 2);
      if (c % 2) ply.Put("uchar", 9);
      ply.EndLine();
    } else {
      ply.Put("uchar", 3).Put("int", a).Put("int", b).Put("int", e).EndLine();
      ply.Put("uchar", 3).Put("int", a).Put("int", e).Put("int", d).EndLine();
    }
  }
  ply.Put("int", 2 * kSide);
  for (int k = 0; k < 2 * kSide; ++k) ply.Put("int", k % 2 ? k / 2 : k / 2 + kSide);
  ply.EndLine();
  return ply.Bytes();
}

// What a parse gave: its status and reason, and the scene and its
// document, every value.
struct Outcome {
  std::int32_t status = 0;
  int failure = 0;
  std::int64_t onThreads = 0;
  std::string echo;
  std::vector<std::uint32_t> scene;
  std::string document;

  bool operator==(const Outcome& other) const {
    return status == other.status && echo == other.echo && scene == other.scene && document == other.document;
  }
};

template <typename T>
void Fold(const CorvelArray<T>* items, std::vector<std::uint32_t>& into) {
  into.push_back(items ? std::uint32_t(items->CountItems()) : 0xFFFFFFFFu);
  if (!items) return;
  const std::size_t words = std::size_t(items->CountItems()) * sizeof(T) / 4;
  const std::size_t at = into.size();
  into.resize(at + words);
  std::memcpy(into.data() + at, items->GetItems(), words * 4);
}

// Parses the bytes on four threads in pieces of an instance or two, with the
// k-th allocation of the parse failing (none for 0) and only `threads` new
// threads starting (any number for -1); `made` is set to the allocations
// the parse made.
Outcome Parse(const std::string& bytes, long k, long& made, long threads = -1) {
  Outcome outcome;
  MemoryReader in(bytes);
  in.reader.SetDecodeThreads(4, 1);
  FindThreads()(threads);
  FindArm()(k);
  outcome.status = in.reader.Parse();
  made = FindDisarm()();
  FindThreads()(-1);
  outcome.failure = in.reader.Failure();
  outcome.echo = in.Echo();
  outcome.onThreads = in.reader.InstancesOnThreads();
  if (const auto* scene = static_cast<const pScene*>(in.reader.result)) {
    outcome.document = DocumentBits(scene->document.get());
    const pObject& object = *scene->objects[0];
    Fold<pPoint3>(object.vertices, outcome.scene);
    Fold(object.normals, outcome.scene);
    Fold(object.colours, outcome.scene);
    Fold(object.texCoords, outcome.scene);
    for (std::int32_t f = 0; f < object.faces.CountItems(); ++f) {
      const pFace& face = *object.faces[f];
      outcome.scene.push_back(0xFACEu + std::uint32_t(face.count));
      outcome.scene.insert(outcome.scene.end(), face.Indices(), face.Indices() + face.count);
    }
  }
  return outcome;
}

}  // namespace

// Whichever allocation fails, on the calling thread or a helper, the read
// is the one made without the failure, or fails as out of memory: never a
// scene with less in it. The threads take part (a helper that cannot be
// started leaves the same work to the others).
TEST(ReadOutOfMemory, EveryFailedAllocationFailsTheReadOrChangesNothing) {
  if (!FindArm() || !FindDisarm()) GTEST_SKIP() << "the allocation fault shim is not preloaded";
  for (PlyEncoding encoding : {PlyEncoding::Ascii, PlyEncoding::LittleEndian, PlyEncoding::BigEndian})
    for (bool walked : {false, true}) {
      SCOPED_TRACE(std::string(EncodingName(encoding)) + (walked ? ", walked" : ", fixed width"));
      const std::string bytes = Model(encoding, walked);
      long made = 0;
      const Outcome whole = Parse(bytes, 0, made);
      ASSERT_EQ(whole.status, 0);
      ASSERT_GT(made, 0);
      // The threads take part (the walked model's lists staged on them for
      // the document).
      EXPECT_GT(whole.onThreads, 0);
      long failed = 0;
      // Until the planned failure lies beyond what the parse allocates.
      for (long k = 1; k <= made; ++k) {
        long count = 0;
        const Outcome got = Parse(bytes, k, count);
        made = std::max(made, count);
        if (got.status == KAV_PARSE_FAILED && got.failure == ENOMEM) {
          ++failed;
          continue;
        }
        ASSERT_TRUE(got == whole) << "allocation " << k << " of " << count << ": status " << got.status
                                  << ", failure " << got.failure << "\n"
                                  << got.echo;
      }
      EXPECT_GT(failed, 0);
    }
}

// Threads that cannot be started leave their work to the others, down to
// the calling thread alone (the helpers of a body's crew are started by a
// thread of their own, the first to start).
TEST(ReadOutOfMemory, ThreadsThatCannotStartChangeNothing) {
  if (!FindArm() || !FindThreads()) GTEST_SKIP() << "the allocation fault shim is not preloaded";
  for (PlyEncoding encoding : {PlyEncoding::Ascii, PlyEncoding::LittleEndian})
    for (bool walked : {false, true}) {
      SCOPED_TRACE(std::string(EncodingName(encoding)) + (walked ? ", walked" : ", fixed width"));
      const std::string bytes = Model(encoding, walked);
      long made = 0;
      const Outcome whole = Parse(bytes, 0, made);
      ASSERT_EQ(whole.status, 0);
      for (long threads : {0, 1, 2}) {
        SCOPED_TRACE(std::to_string(threads) + " threads start");
        const Outcome got = Parse(bytes, 0, made, threads);
        EXPECT_TRUE(got == whole) << got.echo;
        if (encoding == PlyEncoding::Ascii && threads > 0) {
          EXPECT_GT(got.onThreads, 0);
        }
      }
    }
}
