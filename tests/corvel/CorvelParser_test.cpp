// Tests - the scene builder: items added to the scene under construction, Reset, and the summary on a silent stream.
#include "CorvelParser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Opens the protected builder operations to the tests.
class Builder : public CorvelParser {
public:
  using CorvelParser::NewDirectionalLight;
  using CorvelParser::NewMaterial;
  using CorvelParser::NewObject;
  using CorvelParser::Reset;

  // Overwrites the pointer without deleting what it held, so scene must be null here: call it on a
  // fresh builder or after Reset.
  void Begin() { scene = new pScene("test", 8, 4, 16, 8, 16, 16); }
};

TEST(CorvelParser, NewItemsJoinTheSceneInOrder) {
  Builder builder;
  EXPECT_EQ(builder.scene, nullptr);
  builder.Begin();

  // More materials than the list's first room.
  for (int i = 0; i < 12; ++i) {
    // This string dies at the end of each round, so the name checks after the loop hold only if
    // the material keeps its own characters.
    std::string name = "material " + std::to_string(i);
    pMaterial* material = builder.NewMaterial(name.c_str());
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->name, name);
  }
  ASSERT_EQ(builder.scene->materials.CountItems(), 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(builder.scene->materials[i]->name, "material " + std::to_string(i));

  pObject* object = builder.NewObject("main");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->name, "main");
  ASSERT_EQ(builder.scene->objects.CountItems(), 1);
  EXPECT_EQ(builder.scene->objects[0], object);
  // The vertex array exists as soon as the object is made; other tests call SetAlloc on it without
  // creating it first.
  EXPECT_NE(object->vertices, nullptr);

  EXPECT_EQ(builder.scene->lights.CountItems(), 0);
  pVector3 direction(0.5f, -1, 2);
  pDirectionalLight* light = builder.NewDirectionalLight("directional light 1", direction);
  direction = pVector3(9, 9, 9);  // the light keeps its own copy
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->name, "directional light 1");
  EXPECT_EQ(light->direction.x, 0.5f);
  EXPECT_EQ(light->direction.y, -1);
  EXPECT_EQ(light->direction.z, 2);
  ASSERT_EQ(builder.scene->lights.CountItems(), 1);
  EXPECT_EQ(builder.scene->lights[0], light);
  // The builder's destruction releases the scene and all it holds.
}

TEST(CorvelParser, ResetReleasesTheSceneUnderConstruction) {
  Builder builder;
  builder.Reset();  // nothing to release
  EXPECT_EQ(builder.scene, nullptr);

  builder.Begin();
  builder.NewMaterial("default material");
  pObject* object = builder.NewObject("main");
  // Gives the object storage of its own, so Reset has nested memory to release and not just the
  // lists.
  object->vertices->SetAlloc(1, 0);
  object->vertices->AddItem(pPoint3(1, 2, 3));
  builder.NewDirectionalLight("light", pVector3(0, 0, 1));
  builder.Reset();
  EXPECT_EQ(builder.scene, nullptr);  // the sanitizer build reports anything left behind

  builder.Begin();
  EXPECT_NE(builder.NewObject("again"), nullptr);
  // A count of 1 shows that "main" from the scene before Reset did not carry over.
  EXPECT_EQ(builder.scene->objects.CountItems(), 1);
}

TEST(CorvelParser, SceneHandedOverIsNotReleased) {
  Builder builder;
  builder.Begin();
  builder.NewObject("main");
  pScene* taken = builder.scene;
  // Clearing the pointer before Reset is what passes ownership to the test: Reset then finds
  // nothing to release, and the test has to delete the scene itself.
  builder.scene = nullptr;
  builder.Reset();
  EXPECT_EQ(taken->objects.CountItems(), 1);
  EXPECT_EQ(taken->objects[0]->name, "main");
  delete taken;
}

// Every part of the summary the reader asks for.
constexpr std::uint32_t kAllParts =
    CORVEL_OUTPUT_SCENE | CORVEL_OUTPUT_OBJECTS | CORVEL_OUTPUT_MATERIALS | CORVEL_OUTPUT_LIGHTS | CORVEL_OUTPUT_BOUNDS;

class CorvelParserOutput : public ::testing::Test {
protected:
  // Puts one material, one object and one light into the scene, so the parts of the summary have
  // something to report. Preprocess comes last, once the points are in; the sphere of radius 1
  // about the origin reaches all three, the farthest lying at distance 1.
  void SetUp() override {
    builder.Begin();
    builder.NewMaterial("default material");
    pObject* object = builder.NewObject("main");
    object->vertices->SetAlloc(3, 0);
    object->vertices->AddItem(pPoint3(0, 0, 0));
    object->vertices->AddItem(pPoint3(1, 0, 0));
    object->vertices->AddItem(pPoint3(0, 1, 0));
    builder.NewDirectionalLight("directional light 1", pVector3(0, 0, -1));
    pSphere unit(pPoint3(), 1);
    builder.scene->Preprocess(&unit, nullptr, 0, 1);
  }

  Builder builder;
  KAVtextBufferedOutput out;
};

TEST_F(CorvelParserOutput, SilentStreamGetsNothing) {
  out.SetSilent(true);
  CorvelParser::Output(out, builder.scene, kAllParts);
  EXPECT_TRUE(out.IsSilent());
  // Silence is lifted before the text is read, so an empty result means nothing was stored while
  // silent.
  out.SetSilent(false);
  EXPECT_EQ(out.Text(), "");
}

TEST_F(CorvelParserOutput, NoSceneOrNoPartsPrintNothing) {
  CorvelParser::Output(out, nullptr, kAllParts);
  // Both calls write to the same stream, so the single check below covers the null scene and the
  // empty part mask together.
  CorvelParser::Output(out, builder.scene, 0);
  EXPECT_EQ(out.Text(), "");
}

TEST_F(CorvelParserOutput, SummaryOpensWithTheSceneAndEndsItsLines) {
  CorvelParser::Output(out, builder.scene, kAllParts);
  const std::string& text = out.Text();
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(text.rfind("scene \"test\":", 0), 0u) << text;
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_NE(text.find("\"main\""), std::string::npos) << text;

  // Without this the first summary would stay in front of the second, and the newline search below
  // would stop in it.
  out.ClearText();
  CorvelParser::Output(out, builder.scene, CORVEL_OUTPUT_SCENE);
  EXPECT_EQ(out.Text().rfind("scene \"test\":", 0), 0u);
  // The first newline must be the last character, so there is exactly one. Empty text would pass
  // this check as well, since npos equals 0 - 1 in size_t, but the prefix check before it rules
  // that out.
  EXPECT_EQ(out.Text().find('\n'), out.Text().size() - 1) << "the scene part is one line";
}

}  // namespace
