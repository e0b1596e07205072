// Tests - the full parse: the scene it assembles, what it prints, and what it hands over in result.
#include "reader/ParserPly.h"

#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "pDirectionalLight.h"
#include "support/MemoryReader.h"
#include "support/PlyWriter.h"

namespace {

// Bitwise equality: 0.1f must be the float nearest 0.1, not some other rounding.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Each channel is checked on its own and printed when it differs, so one failing run shows which
// of the three is off. The bits are compared, so a value that went through arithmetic and came
// back one rounding away fails.
void ExpectColour(const pSpectra& colour, float red, float green, float blue) {
  EXPECT_TRUE(SameBits(colour.red, red)) << colour.red;
  EXPECT_TRUE(SameBits(colour.green, green)) << colour.green;
  EXPECT_TRUE(SameBits(colour.blue, blue)) << colour.blue;
}

// The reader holds the scene as an untyped pointer, so this cast is unchecked. The scene still
// belongs to the reader; a test that wants to delete it must first set result to null.
pScene* Result(const MemoryReader& in) { return static_cast<pScene*>(in.reader.result); }

// A triangle far from the origin, with one face that names a vertex the file
// does not have, in the given encoding.
std::string FarTriangle(PlyEncoding encoding) {
  PlyWriter w(encoding);
  w.Declare("element vertex 3")
      .Declare("property float x")
      .Declare("property float y")
      .Declare("property float z")
      .Declare("element face 2")
      .Declare("property list uchar int vertex_indices");
  // Gives (1000, -500, 3), (1002, -500, 7) and (1000, -500, 3) again. The first and third vertices
  // coincide, which leaves the bounds at 2 by 0 by 4.
  for (float x : {1000.0f, 1002.0f, 1000.0f}) w.Put("float", x).Put("float", -500).Put("float", x == 1002 ? 7 : 3);
  w.Put("uchar", 3).Put("int", 0).Put("int", 1).Put("int", 2);
  // Only indices 0 to 2 exist, so 9 is the missing vertex. The face itself is well formed and has
  // to stay in the model.
  w.Put("uchar", 3).Put("int", 0).Put("int", 1).Put("int", 9);
  return w.Bytes();
}

TEST(ParseFile, HeaderWithoutElementsGivesTheDefaultSceneAndItsSummary) {
  const std::string bytes = "ply\nformat ascii 1.0\nend_header\n";
  MemoryReader in;
  in.reader.SetInputMemory(bytes.data(), bytes.size(), "empty model.ply");
  ASSERT_EQ(in.reader.ParseFile(), STATUS_OK);
  // The finished scene has moved to result, so the pointer to the one under construction is null
  // again.
  EXPECT_EQ(in.reader.scene, nullptr);

  const pScene* scene = Result(in);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->name, "empty model.ply");
  ExpectColour(scene->sceneColour, 0.5f, 0.5f, 0.5f);

  ASSERT_EQ(scene->objects.CountItems(), 1);
  EXPECT_EQ(scene->objects[0]->name, "main");
  EXPECT_EQ(scene->objects[0]->vertices->CountItems(), 0);
  EXPECT_EQ(scene->objects[0]->faces.CountItems(), 0);

  ASSERT_EQ(scene->materials.CountItems(), 1);
  const pMaterial& material = *scene->materials[0];
  // Compared by address: the reader points at the scene's own material, not at a copy, so this
  // pointer is good only as long as that scene lives.
  EXPECT_EQ(in.reader.material, &material);
  EXPECT_EQ(material.name, "default material");
  ExpectColour(material.colour1, 0.1f, 0.1f, 0.1f);
  ExpectColour(material.colour2, 0.4f, 0.5f, 0.6f);
  ExpectColour(material.colour3, 0.4f, 0.4f, 0.4f);
  EXPECT_EQ(material.factor, 40.0f);

  ASSERT_EQ(scene->lights.CountItems(), 1);
  // The cast yields null for any other kind of light, and the assertion below then stops the test
  // before the pointer is used.
  const auto* light = dynamic_cast<const pDirectionalLight*>(scene->lights[0]);
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->name, "directional light 1");
  // The direction is kept as given, not brought to length one: (-0.5, 0.5, 0.8) has length
  // sqrt(1.14), about 1.07.
  EXPECT_TRUE(SameBits(light->direction.x, -0.5f) && SameBits(light->direction.y, 0.5f) &&
              SameBits(light->direction.z, 0.8f));
  ExpectColour(light->colour1, 0.2f, 0.2f, 0.2f);
  ExpectColour(light->colour2, 1, 1, 1);
  ExpectColour(light->colour3, 1, 1, 1);

  // A scene without a single vertex is still prepared. It has no bounds, since there is no point
  // to take them from.
  EXPECT_TRUE(scene->prepared);
  EXPECT_FALSE(scene->hasBounds);
  // The whole text is compared, so an added, missing or reordered line fails here, whereas the
  // tests below only search for parts of it.
  EXPECT_EQ(in.Echo(),
            "format: ascii, version 1\n"
            "scene \"empty model.ply\": colour (0.5, 0.5, 0.5)\n"
            "object \"main\": 0 vertices, 0 faces (0 triangles, 0 quads, 0 other)\n"
            "material \"default material\": colour1 (0.1, 0.1, 0.1) colour2 (0.4, 0.5, 0.6) "
            "colour3 (0.4, 0.4, 0.4) factor 40\n"
            "light \"directional light 1\": direction (-0.5, 0.5, 0.8) colour1 (0.2, 0.2, 0.2) "
            "colour2 (1, 1, 1) colour3 (1, 1, 1)\n"
            "bounds: empty\n"
            "scene from file: nothing\n");
}

// The parameter is the encoding FarTriangle writes in. The expected values are the same for each
// encoding, so a difference in how one of them is decoded shows up.
class ParseFileModel : public testing::TestWithParam<PlyEncoding> {};

TEST_P(ParseFileModel, BodyIsReadPreparedAndSummarisedAfterTheHeader) {
  MemoryReader in(FarTriangle(GetParam()));
  ASSERT_EQ(in.reader.ParseFile(), STATUS_OK);
  const pScene& scene = *Result(in);
  const pObject& main = *scene.objects[0];
  ASSERT_EQ(main.vertices->CountItems(), 3);
  ASSERT_EQ(main.faces.CountItems(), 2);
  // The faces share the one default material by pointer, including the face with the missing
  // vertex.
  for (std::int32_t i = 0; i < main.faces.CountItems(); ++i) EXPECT_EQ(main.faces[i]->material, in.reader.material);

  // The fit follows the model; the light, made afterwards, does not.
  EXPECT_TRUE(scene.hasBounds);
  // Midpoints of the bounds: (1000 + 1002) / 2 = 1001 and (3 + 7) / 2 = 5. These are exact in
  // float, so plain equality holds.
  EXPECT_EQ(scene.fitCentre.x, 1001.0f);
  EXPECT_EQ(scene.fitCentre.y, -500.0f);
  EXPECT_EQ(scene.fitCentre.z, 5.0f);
  // The diagonal is sqrt(4 + 0 + 16) = sqrt(20), its half sqrt(5), about 2.236, and the scale one
  // over that, 0.447214 as printed in the summary.
  EXPECT_FLOAT_EQ(scene.fitScale, 1 / std::sqrt(5.0f));  // half of the (2, 0, 4) diagonal
  const auto& light = static_cast<const pDirectionalLight&>(*scene.lights[0]);
  EXPECT_EQ(light.direction.x, -0.5f);
  EXPECT_EQ(light.direction.z, 0.8f);

  const std::string& echo = in.Echo();
  // The face naming vertex 9 is counted twice over: as one of the 2 triangles, by its number of
  // corners, and as the one that refers to missing vertices.
  const std::string summary =
      "parse 3 vertex\n"
      "parse 2 face\n"
      "scene \"memory.ply\": colour (0.5, 0.5, 0.5)\n"
      "object \"main\": 3 vertices, 2 faces (2 triangles, 0 quads, 0 other), 1 face refers to missing vertices\n";
  // Searching for the joined text also fixes the order: the parse lines follow directly on the
  // header's last property, with nothing between them.
  EXPECT_NE(echo.find("  list, count:uchar, vertex_indices:int32\n" + summary), std::string::npos) << echo;
  // The summary ends with the bounds; what of the file the scene takes follows it.
  EXPECT_NE(echo.find("bounds (1000, -500, 3) to (1002, -500, 7), centre (1001, -500, 5), scale 0.447214\n"
                      "scene from file: vertex x y z; face vertex_indices\n"),
            std::string::npos)
      << echo;
}

TEST_P(ParseFileModel, SilencedOutputPrintsNothingAndGivesTheSameScene) {
  MemoryReader audible(FarTriangle(GetParam())), silent(FarTriangle(GetParam()));
  silent.output.SetSilent(true);
  ASSERT_EQ(audible.reader.ParseFile(), STATUS_OK);
  ASSERT_EQ(silent.reader.ParseFile(), STATUS_OK);
  EXPECT_TRUE(silent.output.IsSilent());
  // The text is still empty once silence is lifted, so nothing printed meanwhile was held back for
  // later.
  silent.output.SetSilent(false);
  EXPECT_EQ(silent.Echo(), "");

  // The audible parse's summary describes the silent one's scene too.
  KAVtextBufferedOutput summary;
  CorvelParser::Output(summary, Result(silent), ~0u);
  KAVtextBufferedOutput expected;
  CorvelParser::Output(expected, Result(audible), ~0u);
  EXPECT_EQ(summary.Text(), expected.Text());
  // Ties the two halves together: the text Output gives for a finished scene is the same text that
  // ParseFile printed.
  EXPECT_NE(audible.Echo().find(expected.Text()), std::string::npos);
}

PLY_ALL_ENCODINGS(ParseFileModel);

TEST(ParseFile, RejectedInputMakesNothingAndKeepsTheSceneHeld) {
  // An empty input, the first word in capitals (keywords are case-sensitive), and a header that
  // lacks its first word.
  for (const char* bytes : {"", "PLY\nend_header\n", "format ascii 1.0\n"}) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    MemoryReader in(FarTriangle(PlyEncoding::Ascii));
    // A good parse comes first, so that there is a scene and a material for the rejected one to
    // leave alone.
    ASSERT_EQ(in.reader.ParseFile(), STATUS_OK);
    void* held = in.reader.result;
    pMaterial* material = in.reader.material;
    // Drops the good parse's text; otherwise the last check could not tell whether the rejected
    // parse printed anything.
    in.output.ClearText();
    in.Load(bytes);
    EXPECT_EQ(in.reader.ParseFile(), STATUS_NOT_PLY);
    EXPECT_EQ(in.reader.result, held);
    EXPECT_EQ(in.reader.material, material);
    EXPECT_EQ(in.reader.scene, nullptr);
    EXPECT_EQ(in.Echo(), "");
  }
}

TEST(ParseFile, EachParseHandsOverANewSceneAndReleasesOneStillHeld) {
  // Under the sanitizers a scene left behind shows as a leak, one released
  // twice as an error.
  MemoryReader in(FarTriangle(PlyEncoding::LittleEndian));
  ASSERT_EQ(in.reader.ParseFile(), STATUS_OK);

  // The first scene is still in result here, so the next parse has to release it before handing
  // over its own.
  in.Load(FarTriangle(PlyEncoding::BigEndian));
  ASSERT_EQ(in.reader.ParseFile(), STATUS_OK);
  ASSERT_NE(Result(in), nullptr);
  EXPECT_EQ(Result(in)->objects[0]->vertices->CountItems(), 3);
  // The element list is replaced too; had the second header been added to the first, there would
  // be 4.
  EXPECT_EQ(in.ElementCount(), 2);

  // A host that takes the scene clears result; the next parse leaves it be.
  pScene* taken = Result(in);
  // Clearing result is what passes ownership to the test. Without it the next parse would release
  // the scene, and the delete at the end would release it again.
  in.reader.result = nullptr;
  in.Load("ply\nend_header\n");
  ASSERT_EQ(in.reader.ParseFile(), STATUS_OK);
  // Comparing addresses is sound because the taken scene is still alive, so the new one cannot
  // have been given its memory.
  EXPECT_NE(Result(in), taken);
  EXPECT_EQ(in.ElementCount(), 0);
  delete taken;
}

}  // namespace
