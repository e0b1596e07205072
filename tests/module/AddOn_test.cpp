// Tests - the loadable add-on: its identity and its entry, used through dlopen as the host uses them.
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "CorvelParser.h"
#include "KAVaddOn.h"
#include "KAVaddOnImage.h"
#include "KAVbinParser.h"
#include "pScene.h"

namespace {

const char plyFile[] =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
    "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";

class AddOnModule : public testing::Test {
protected:
  void SetUp() override {
    handle = dlopen(APLY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    identity = static_cast<const KAVaddOnIdentity*>(dlsym(handle, kKAVaddOnIdentity));
    void* symbol = dlsym(handle, kKAVaddOnEntry);
    ASSERT_NE(identity, nullptr);
    ASSERT_NE(symbol, nullptr);
    std::memcpy(&entry, &symbol, sizeof entry);
  }
  void TearDown() override {
    if (handle) dlclose(handle);
  }

  // A new reader bound to the bytes, writing into `output`.
  KAVparser* NewBoundReader(const std::string& bytes) {
    KAVparser* reader = entry(&output, nullptr);
    auto* binary = dynamic_cast<KAVbinParser*>(reader);
    EXPECT_NE(binary, nullptr);
    if (binary) binary->SetInputMemory(bytes.data(), bytes.size(), "memory.ply");
    return reader;
  }

  void* handle = nullptr;
  const KAVaddOnIdentity* identity = nullptr;
  KAVaddOnEntry entry = nullptr;
  KAVtextBufferedOutput output;
};

TEST_F(AddOnModule, NamesItselfForTheHost) {
  EXPECT_STREQ(identity->name, "Ply Ostrel add-on");
  EXPECT_EQ(std::string(identity->description).rfind("Ply Polygon File Format v1.0 add-on v1.0", 0), 0u)
      << identity->description;
  EXPECT_EQ(identity->number, 100);
}

TEST_F(AddOnModule, ExportsItsEntryAndIdentityOnly) {
  // The reader's own symbols stay inside the add-on.
  EXPECT_EQ(dlsym(handle, "_ZN9ParserPly9ParseFileEv"), nullptr);
  EXPECT_EQ(dlsym(handle, "_ZN9ParserPly10ReadHeaderEv"), nullptr);
}

TEST_F(AddOnModule, EntryMakesANewReaderThatParsesThroughTheFramework) {
  KAVparser* reader = NewBoundReader(plyFile);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->result, nullptr);
  EXPECT_EQ(reader->output, &output);
  ASSERT_EQ(reader->Parse(), 0);

  auto* scene = static_cast<pScene*>(reader->result);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->name, "memory.ply");
  ASSERT_EQ(scene->objects.CountItems(), 1);
  EXPECT_EQ(scene->objects[0]->vertices->CountItems(), 3);
  EXPECT_EQ(scene->objects[0]->faces.CountItems(), 1);
  // The framework's Parse identifies silently first: the header is echoed once.
  EXPECT_EQ(output.Text().rfind("format: ascii, version 1\n", 0), 0u) << output.Text();
  EXPECT_EQ(output.Text().find("format:", 1), std::string::npos) << output.Text();
  delete reader;  // releases the scene still held in result
}

TEST_F(AddOnModule, ReaderIsReleasedWholeThroughEitherBase) {
  // Under the sanitizers a partial destruction shows as a leak.
  for (bool throughSceneBuilder : {false, true}) {
    SCOPED_TRACE(throughSceneBuilder ? "CorvelParser" : "KAVparser");
    KAVparser* reader = NewBoundReader(plyFile);
    ASSERT_EQ(reader->Parse(), 0);
    if (throughSceneBuilder) {
      auto* builder = dynamic_cast<CorvelParser*>(reader);
      ASSERT_NE(builder, nullptr);
      delete builder;
    } else {
      delete reader;
    }
  }
}

TEST_F(AddOnModule, InputThatIsNotPlyIsRefused) {
  KAVparser* reader = NewBoundReader("solid cube\nendsolid\n");
  EXPECT_EQ(reader->Parse(), 5);
  EXPECT_EQ(reader->result, nullptr);
  EXPECT_EQ(output.Text(), "");
  delete reader;
}

// The framework's loader, as the host and embedders use it: the add-on's
// parsers read files, and the scene they hand over outlives the add-on.
TEST(AddOnImage, LoadsTheAddOnWhoseSceneOutlivesIt) {
  std::string error;
  std::unique_ptr<KAVaddOnImage> image = KAVaddOnImage::Load(APLY_PATH, error);
  ASSERT_NE(image, nullptr) << error;
  EXPECT_EQ(image->Path(), APLY_PATH);
  EXPECT_STREQ(image->Identity().name, "Ply Ostrel add-on");

  KAVtextBufferedOutput output;
  std::unique_ptr<KAVparser> parser(image->NewParser(&output, nullptr));
  ASSERT_NE(parser, nullptr);
  ASSERT_EQ(parser->SetInput(entry_ref(std::string(PLY_EXAMPLES_DIR) + "/cube.ply"), 0), 0);
  ASSERT_EQ(parser->Parse(), 0);
  std::unique_ptr<pScene> scene(static_cast<pScene*>(parser->result));
  parser->result = nullptr;
  parser.reset();
  image.reset();

  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->objects[0]->faces.CountItems(), 6);
  EXPECT_EQ(scene->lights.CountItems(), 1);
  scene.reset();
}

}  // namespace
