// Tests - every PLY file the tests can find, bundled, generated and installed, copied with --ply through
// each encoding: each copy is the same document, every value bit for bit, and gives the same scene.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunOstrel.h"
#include "support/DocumentFixtures.h"
#include "support/PlyFilesUnder.h"
#include "support/PlyWriter.h"

namespace {

const PlyEncoding kEncodings[] = {PlyEncoding::Ascii, PlyEncoding::LittleEndian, PlyEncoding::BigEndian};

// The bundled samples, the generated fixtures in each encoding (written into
// `dir`), and the PLY files of Debian's assimp-testmodels and libcgal-demo
// where they are installed.
std::vector<std::string> EveryPlyFile(const ScratchDir& dir) {
  std::vector<std::string> files;
  AddPlyFilesUnder(PLY_EXAMPLES_DIR, files);
  for (const fixtures::Fixture& fixture : fixtures::All())
    for (PlyEncoding encoding : kEncodings)
      files.push_back(
          dir.Write(fixture.name + "_" + EncodingName(encoding) + ".ply", fixture.bytes(encoding)));
  for (const char* installed : {ASSIMP_MODELS_DIR, CGAL_DEMO_DIR}) AddPlyFilesUnder(installed, files);
  std::sort(files.begin(), files.end());
  return files;
}

// The OBJ of the file, written as `folder`/scene.obj: under one name, so
// that the material libraries the OBJs name are named alike.
std::string ObjOf(const std::string& ply, const ScratchDir& dir, const std::string& folder) {
  const std::string obj = dir.MakeDirectory(folder) + "/scene.obj";
  RunOstrel({"-q", "--obj", obj, ply});
  return ReadFileText(obj);
}

TEST(EveryPlyFile, EachCopyInEachEncodingIsTheSameDocumentAndScene) {
  ScratchDir dir;
  const std::vector<std::string> files = EveryPlyFile(dir);
  ASSERT_GT(files.size(), 20u);
  int copied = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    // The document as read, little-endian: what every copy must give again.
    const std::string reference = dir.Path("reference.ply");
    std::filesystem::remove(reference);
    const OstrelRun first = RunOstrel({"-q", "--ply", reference, file});
    if (first.status == 1) {
      // Not PLY, unreadable, or holding what PLY cannot: refused, and no file.
      EXPECT_FALSE(FileExists(reference)) << first.err;
      continue;
    }
    ++copied;
    const std::string bytes = ReadFileText(reference);
    const std::string sceneObj = ObjOf(reference, dir, "reference");
    // A file read in full gives the scene its copy gives.
    if (first.status == 0) {
      EXPECT_TRUE(ObjOf(file, dir, "file") == sceneObj);
    }
    for (PlyEncoding encoding : kEncodings) {
      SCOPED_TRACE(EncodingName(encoding));
      const std::string copy = dir.Path("copy.ply"), back = dir.Path("back.ply");
      EXPECT_EQ(RunOstrel({"-q", "--ply", copy, "--encoding", EncodingName(encoding), reference}).status, 0);
      EXPECT_EQ(RunOstrel({"-q", "--ply", back, copy}).status, 0);
      // ASCII keeps a NaN's sign, not its payload: such copies are compared
      // value by value in embed_tests' EveryPlyFile.
      const bool nanText =
          encoding == PlyEncoding::Ascii && ReadFileText(copy).find("nan") != std::string::npos;
      if (!nanText) {
        EXPECT_TRUE(ReadFileText(back) == bytes) << "the copy is not the same document";
      }
      EXPECT_TRUE(ObjOf(copy, dir, "copy") == sceneObj) << "the copy is not the same scene";
    }
  }
  EXPECT_GT(copied, 20);
}

}  // namespace
