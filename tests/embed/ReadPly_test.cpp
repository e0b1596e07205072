// Tests - the embedding library: a PLY file read into a scene in one call, and what a failed read says.
#include "ReadPly.h"

#include <dlfcn.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/SampleEcho.h"
#include "support/CapturedStdout.h"

namespace {

// Calls the library as an embedding program would and checks the PlyReadResult it hands back.
// ReadPlyFile takes a path and optionally a stream for the echo, ReadPlyMemory takes bytes and a
// name, and ostrel::ReadPly takes options. After a good read the scene and its document are there;
// after a failed one the scene is null and the error gives the reason. Input that ends early
// within its data still reads well and is described in incomplete. The last test looks up symbols
// in the loaded library itself.
TEST(ReadPlyFile, HandsOverTheSceneTheAddOnMakesAndEchoesNothing) {
  // Made before the read, so that anything printed during it would be caught.
  CapturedStdout stdoutText;
  PlyReadResult read = ReadPlyFile(Example("cube_le.ply"));
  EXPECT_EQ(stdoutText.Text(), "");
  ASSERT_EQ(read.status, PLY_READ_OK);
  ASSERT_NE(read.scene, nullptr);
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(read.incomplete, "");
  EXPECT_EQ(read.scene->name, "cube_le.ply");
  ASSERT_GE(read.scene->objects.CountItems(), 1);
  const pObject& model = *read.scene->objects[0];
  EXPECT_EQ(model.name, "main");
  EXPECT_EQ(model.vertices->CountItems(), 8);
  EXPECT_EQ(model.faces.CountItems(), 6);
  // Preprocess has already run on the scene, so the caller need not do it.
  EXPECT_TRUE(read.scene->prepared);
}

TEST(ReadPlyFile, EchoesToTheCallersStreamAsOstrelPrints) {
  KAVtextBufferedOutput echo;
  PlyReadResult read = ReadPlyFile(Example("cube.ply"), &echo);
  EXPECT_EQ(read.status, PLY_READ_OK);
  EXPECT_EQ(echo.Text(), CubeEcho("ascii", "cube.ply"));
}

// The document comes with the scene: the same one, in the result and in the
// scene; the options keep only what is asked for.
TEST(ReadPly, HandsOverTheDocumentWithTheSceneAndKeepsWhatIsAsked) {
  PlyReadResult all = ReadPlyFile(Example("pyramid.ply"));
  ASSERT_EQ(all.status, PLY_READ_OK);
  ASSERT_NE(all.document, nullptr);
  EXPECT_EQ(all.document, all.scene->document);
  const auto red = all.document->Scalar("vertex", "red");
  ASSERT_TRUE(red.ok()) << red.error();
  EXPECT_EQ(red.type(), ostrel::PlyType::UChar);
  EXPECT_EQ(red.size(), std::size_t(all.scene->objects[0]->vertices->CountItems()));

  ostrel::PlyReadOptions options;
  // Limits what the document keeps, not what the scene gets: the faces are not asked for, yet
  // their count below equals that of the full read.
  options.requests = {{"vertex", {"x"}}};
  PlyReadResult some = ostrel::ReadPly(Example("pyramid.ply"), options);
  ASSERT_EQ(some.status, PLY_READ_OK);
  ASSERT_NE(some.document, nullptr);
  EXPECT_TRUE(some.document->Scalar("vertex", "x").ok());
  // The file does have this property, as the first read shows, and the error says why the view is
  // empty.
  EXPECT_EQ(some.document->Scalar("vertex", "red").error(), "vertex red: not requested");
  EXPECT_EQ(some.scene->objects[0]->faces.CountItems(), all.scene->objects[0]->faces.CountItems());
  // The document outlives the scene once detached.
  const ostrel::PlyDocument copy = some.document->Detached();
  some.scene.reset();
  // The view red belongs to the first read's document, which lives until the test ends. Both
  // properties have one value per vertex, so the sizes agree.
  EXPECT_EQ(copy.Scalar("vertex", "x").size(), red.size());
}

// The pyramid's normals and uchar colours come with the scene, one per vertex.
TEST(ReadPlyFile, KeepsTheVertexAttributes) {
  PlyReadResult read = ReadPlyFile(Example("pyramid.ply"));
  ASSERT_EQ(read.status, PLY_READ_OK);
  const pObject& model = *read.scene->objects[0];
  ASSERT_TRUE(model.normals && model.colours);
  EXPECT_EQ(model.texCoords, nullptr);
  EXPECT_EQ(model.normals->CountItems(), 5);
  ASSERT_EQ(model.colours->CountItems(), 5);
  // Records that the file had uchar colours, although they are held as floats: 255 becomes 1, so
  // yellow is 1, 1, 0. The file has no alpha, hence colourAlpha is false and the alpha of 1 is
  // filled in.
  EXPECT_EQ(model.colourPrecision, CORVEL_COLOUR_8BIT);
  EXPECT_FALSE(model.colourAlpha);
  const pColour& yellow = (*model.colours)[3];
  EXPECT_EQ(std::vector<float>({yellow.red, yellow.green, yellow.blue, yellow.alpha}),
            std::vector<float>({1, 1, 0, 1}));
  EXPECT_EQ((*model.normals)[4].z, 1.0f);
}

TEST(ReadPlyFile, FailuresSayWhyAndGiveNoScene) {
  struct Case {
    std::string path;
    PlyReadStatus status;
    std::string error;
  };
  // The first two texts are the system's own messages for a missing file and for a directory. The
  // image can be opened and fails only on its content, so it gets a different status.
  const std::vector<Case> cases = {
      {Example("missing.ply"), PLY_READ_NOT_OPENED, "No such file or directory"},
      {PLY_EXAMPLES_DIR, PLY_READ_NOT_OPENED, "Is a directory"},
      {"/dev/null", PLY_READ_NOT_OPENED, "not a regular file"},
      {Example("torus.png"), PLY_READ_NOT_PLY, "not a PLY file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    PlyReadResult read = ReadPlyFile(c.path);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.scene, nullptr);
    EXPECT_EQ(read.error, c.error);
  }
}

TEST(ReadPlyMemory, ReadsTheBytesUnderTheGivenNameAndSaysWhatACutFileLacks) {
  const std::string header =
      "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
      "element face 2\nproperty list uchar int vertex_indices\nend_header\n";
  // The 26 bytes are three vertex lines of 6 and one face line of 8. The joined string is a
  // temporary that dies at the end of this statement, so the checks below also need a result that
  // does not lean on the caller's bytes.
  PlyReadResult read =
      ReadPlyMemory((header + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n").data(), header.size() + 26, "memory.ply");
  ASSERT_EQ(read.status, PLY_READ_OK);
  EXPECT_EQ(read.scene->name, "memory.ply");
  EXPECT_EQ(read.scene->objects[0]->faces.CountItems(), 1);
  // The header promises two faces and the data holds one: the read succeeds, keeps that face and
  // reports the shortfall.
  EXPECT_EQ(read.incomplete, "input ends in element face after 1 of 2 instances");

  // The first 20 bytes end right after "1.0", before the line break and long before end_header.
  PlyReadResult cutHeader = ReadPlyMemory(header.data(), 20, "header.ply");
  EXPECT_EQ(cutHeader.status, PLY_READ_NOT_PLY);
  EXPECT_EQ(cutHeader.scene, nullptr);
}

// The library carries a copy of the reader, as the add-on does; neither
// exports it, so both can share a process.
TEST(ReadPlyLibrary, KeepsTheReaderToItself) {
  // RTLD_NOLOAD gives a handle only if the library is already in the process, so this looks at the
  // copy the test itself uses. The handle still counts as a reference, which dlclose gives back.
  void* library = dlopen(OSTREL_PLY_PATH, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr) << dlerror();
  // These are the mangled names of two ParserPly methods. They have to follow any change to the
  // names or parameters, since a name that no longer exists would give null as well.
  EXPECT_EQ(dlsym(library, "_ZN9ParserPly9ParseFileEv"), nullptr);
  EXPECT_EQ(dlsym(library, "_ZN9ParserPly10ReadHeaderEv"), nullptr);
  dlclose(library);
}

}  // namespace
