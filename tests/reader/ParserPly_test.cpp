// Tests - the reader object: construction, the hooks Restart, Identify, ParseFile and Finish, and destruction.
#include "reader/ParserPly.h"

#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "pScene.h"
#include "support/MemoryReader.h"

namespace {

// A complete file: a header the reader accepts, and its data.
const char plyFile[] =
    "ply\n"
    "format ascii 1.0\n"
    "element vertex 3\n"
    "property float x\n"
    "property float y\n"
    "property float z\n"
    "element face 1\n"
    "property list uchar int vertex_indices\n"
    "end_header\n"
    "0 0 0\n1 0 0\n0 1 0\n"
    "3 0 1 2\n";

// The same shape under other element names, told apart from the first.
const char otherPlyFile[] =
    "ply\n"
    "format ascii 1.0\n"
    "element vertex 1\n"
    "property float x\n"
    "property float y\n"
    "property float z\n"
    "element edge 0\n"
    "end_header\n"
    "0 0 0\n";

// The caller owns the scene until it is stored in a reader's result or scene, after which the
// reader releases it. The tests compare these scenes by address only, so nothing here depends on
// the numbers.
pScene* NewScene(const char* name) { return new pScene(name, 8, 4, 16, 8, 16, 16); }

// Back to the input's first byte, as the framework does between hooks.
void Rewind(MemoryReader& in) { ASSERT_TRUE(in.reader.binLexer->Rewind()); }

}  // namespace

// Covers both constructors: the one given an output must keep that very object, and the one
// without must still end up with an output to print to.
TEST(ParserPly, NewReaderHoldsTheTablesAndNothingElse) {
  KAVtextBufferedOutput output;
  ParserPly given(&output);
  ParserPly ownOutput;
  for (ParserPly* reader : {&given, &ownOutput}) {
    ASSERT_NE(reader->output, nullptr);
    // The position in this table matters as much as the name. These are the names used for
    // printing, not the header's keywords: a property declared as "int" is echoed as "int32".
    const char* names[] = {"char", "uchar", "int16", "uint16", "int32", "uint32", "float", "double"};
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(reader->typeNames[i], names[i]) << i;

    struct Keyword {
      const char* word;
      std::int32_t token;
    };
    // The numbers must be matched word by word, not counted up from the first: 267, 268 and 270 to
    // 272 belong to none of these words.
    const Keyword keywords[] = {
        {"ply", 260},    {"format", 261}, {"ascii", 262},  {"binary_big_endian", 263}, {"binary_little_endian", 264},
        {"comment", 265}, {"element", 266}, {"property", 269}, {"list", 273},           {"char", 274},
        {"uchar", 275},  {"short", 276},  {"ushort", 277}, {"int", 278},               {"uint", 279},
        {"float", 280},  {"double", 281}, {"end_header", 282},
    };
    // The loop below finds missing or misnumbered words; the count finds an extra one that this
    // table does not list.
    EXPECT_EQ(reader->lexemes.CountLexemes(), 18);
    for (const Keyword& k : keywords) {
      KAVlexeme* found = reader->lexemes.Search(k.word);
      ASSERT_NE(found, nullptr) << k.word;
      EXPECT_EQ(found->GetToken(), k.token) << k.word;
    }
    // Words that must not be taken for keywords: the sized type names, a word from the header that
    // has no token of its own, the empty word, and a keyword in capitals.
    for (const char* word : {"int16", "float32", "uint8", "obj_info", "", "PLY"})
      EXPECT_EQ(reader->lexemes.Search(word), nullptr) << word;

    EXPECT_EQ(reader->elements, nullptr);
    EXPECT_EQ(reader->currentElement, nullptr);
    EXPECT_EQ(reader->material, nullptr);
    // Empty text rather than null, so it can be read before the first token.
    EXPECT_STREQ(reader->tokenText, "");
    EXPECT_EQ(reader->result, nullptr);
    EXPECT_EQ(reader->scene, nullptr);
  }
  EXPECT_EQ(given.output, &output);
}

TEST(ParserPly, ReadsARealFileBoundByItsReference) {
  const std::string path = std::string(PLY_EXAMPLES_DIR) + "/cube.ply";
  struct stat info;
  // Checked first so that a missing example file is reported with its path, not as a failure of
  // the reader.
  ASSERT_EQ(stat(path.c_str(), &info), 0) << path;
  ASSERT_TRUE(S_ISREG(info.st_mode));

  KAVtextBufferedOutput output;
  ParserPly reader(&output);
  ASSERT_EQ(reader.SetInput(entry_ref(path), 0), 0) << reader.InputError();
  // The input is named by the file's last path component, without its directory.
  EXPECT_STREQ(reader.binLexer->GetInputName(), "cube.ply");
  EXPECT_EQ(reader.Identify(), STATUS_OK);
  EXPECT_EQ(output.Text(), "");
  // Identify has read past the start of the file, while ParseFile expects to find "ply" as the
  // first word it reads.
  ASSERT_TRUE(reader.binLexer->Rewind());
  EXPECT_EQ(reader.ParseFile(), STATUS_OK);
  ASSERT_NE(reader.elements, nullptr);
  ASSERT_EQ(reader.elements->CountItems(), 2);
  EXPECT_STREQ((*reader.elements)[0]->name, "vertex");
  EXPECT_EQ((*reader.elements)[0]->count, 8);
  EXPECT_STREQ((*reader.elements)[1]->name, "face");
  EXPECT_EQ((*reader.elements)[1]->count, 6);
}

TEST(Identify, AnswersSilentlyAndRestoresTheOutputsSilentFlag) {
  struct IdentifyCase {
    const char* bytes;
    std::int32_t status;
  };
  // "ply" must stand as a whole word, so "plyfile" and "3ply" are refused. Blank space before it
  // is skipped, and "end_header" needs no newline after it.
  const IdentifyCase cases[] = {
      {plyFile, STATUS_OK},
      {"\n\n  ply\nend_header", STATUS_OK},
      {"", STATUS_NOT_PLY},
      {"plyfile\nend_header\n", STATUS_NOT_PLY},
      {"3ply\n", STATUS_NOT_PLY},
      // The input ends before "end_header".
      {"ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n", STATUS_NOT_PLY},
  };
  for (const IdentifyCase& c : cases) {
    // Both starting values are needed: with one alone, an Identify that always left the flag at
    // that value would pass.
    for (bool silent : {false, true}) {
      SCOPED_TRACE(testing::PrintToString(c.bytes) + (silent ? " silent" : " audible"));
      MemoryReader in(c.bytes);
      in.output.SetSilent(silent);
      EXPECT_EQ(in.reader.Identify(), c.status);
      EXPECT_EQ(in.output.IsSilent(), silent);
      EXPECT_EQ(in.Echo(), "");
      // Whatever the header held, Identify keeps no element list, unlike ParseFile, which leaves
      // its list for the caller to look at.
      EXPECT_EQ(in.reader.elements, nullptr);
      EXPECT_EQ(in.reader.currentElement, nullptr);
    }
  }
}

TEST(Identify, LeavesResultSceneAndMaterialAsTheyWere) {
  for (const char* bytes : {plyFile, "not ply"}) {
    SCOPED_TRACE(bytes);
    MemoryReader in(bytes);
    // The reader releases both: `result` in its destructor, `scene` through
    // its scene-building part. The sanitizer build's leak check sees a miss.
    pScene* kept = NewScene("kept");
    pScene* building = NewScene("building");
    // From here on the reader owns both scenes, so the test must not delete them.
    in.reader.result = kept;
    in.reader.scene = building;
    // The status is left unchecked because the two inputs give different answers; what matters is
    // that neither touches the three pointers.
    in.reader.Identify();
    EXPECT_EQ(in.reader.result, kept);
    EXPECT_EQ(in.reader.scene, building);
    EXPECT_EQ(in.reader.material, nullptr);
  }
}

TEST(Identify, ReleasesTheListLeftByAnEarlierParse) {
  MemoryReader in(plyFile);
  ASSERT_EQ(in.reader.ParseFile(), STATUS_OK);
  ASSERT_NE(in.reader.elements, nullptr);
  void* parsed = in.reader.result;
  Rewind(in);
  EXPECT_EQ(in.reader.Identify(), STATUS_OK);
  EXPECT_EQ(in.reader.elements, nullptr);
  // The current element points into the list just released, so it has to be cleared along with it.
  EXPECT_EQ(in.reader.currentElement, nullptr);
  EXPECT_EQ(in.reader.result, parsed);
}

TEST(ParseFile, HoldsOnlyTheListOfTheLastHeaderRead) {
  MemoryReader in(plyFile);
  ASSERT_EQ(in.reader.ParseFile(), STATUS_OK);
  ASSERT_EQ(in.ElementCount(), 2);
  in.Load(otherPlyFile);
  ASSERT_EQ(in.reader.ParseFile(), STATUS_OK);
  // Both headers declare two elements, so this count only rules out adding to the old list, which
  // would give 4. The names and counts below show that the list is the new one.
  ASSERT_EQ(in.ElementCount(), 2);
  EXPECT_STREQ(in.Element(0).name, "vertex");
  EXPECT_EQ(in.Element(0).count, 1);
  EXPECT_STREQ(in.Element(1).name, "edge");
  // After a parse the current element is the last one declared, even one with a count of 0.
  EXPECT_EQ(in.reader.currentElement, &in.Element(1));
}

// The good parse leaves two elements behind, so a count of 0 shows that the old list goes even
// when the new input is refused. In the last case it also shows that the lines after a wrong first
// word are not read as a header.
TEST(ParseFile, InputNotBeginningWithPlyIsRejectedWithAnEmptyList) {
  for (const char* bytes : {"", " \n", "plyfile\nelement vertex 3\nend_header\n"}) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    MemoryReader in(plyFile);
    ASSERT_EQ(in.reader.ParseFile(), STATUS_OK);
    in.Load(bytes);
    EXPECT_EQ(in.reader.ParseFile(), STATUS_NOT_PLY);
    EXPECT_EQ(in.ElementCount(), 0);
    EXPECT_EQ(in.reader.scene, nullptr);
  }
}

// The header breaks off after an element and a property have been accepted. The parse must still
// fail, and must leave no half-built scene in the reader.
TEST(ParseFile, InputEndingBeforeEndHeaderIsRejected) {
  MemoryReader in("ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n");
  EXPECT_EQ(in.reader.ParseFile(), STATUS_NOT_PLY);
  EXPECT_EQ(in.reader.scene, nullptr);
}

TEST(ParseFile, PropertyBeforeAnyElementTouchesNoRecordOfAnEarlierHeader) {
  // Each earlier header leaves a last element behind in a released list; the
  // sanitizer build would see a property added to it.
  MemoryReader in(plyFile);
  // The first round follows Identify, which has already released its list. The second follows
  // ParseFile, whose list is still held when the next parse begins.
  ASSERT_EQ(in.reader.Identify(), STATUS_OK);
  in.Load("ply\nproperty float x\nend_header\n");
  // A property with no element to belong to is passed over, not treated as an error.
  EXPECT_EQ(in.reader.ParseFile(), STATUS_OK);
  EXPECT_EQ(in.ElementCount(), 0);

  in.Load(plyFile);
  ASSERT_EQ(in.reader.ParseFile(), STATUS_OK);
  in.Load("ply\nproperty float x\nelement e 1\nend_header\n");
  EXPECT_EQ(in.reader.ParseFile(), STATUS_OK);
  ASSERT_EQ(in.ElementCount(), 1);
  // The stray property is dropped for good, not saved up for the next element declared.
  EXPECT_EQ(in.Element(0).properties.CountItems(), 0);
}

TEST(Restart, ResetsTheSceneBuilderOnlyAndAnswersZeroInEveryState) {
  MemoryReader in(plyFile);
  pScene* kept = NewScene("kept");
  // Ownership passes to the reader, whose first parse below replaces this scene and releases it.
  // That is why the expected pointer is taken afresh after the parse.
  in.reader.result = kept;

  // New, then Identified, Parsed and Rejected.
  EXPECT_EQ(in.reader.Restart(), STATUS_OK);
  EXPECT_EQ(in.reader.Identify(), STATUS_OK);
  EXPECT_EQ(in.reader.Restart(), STATUS_OK);
  EXPECT_EQ(in.reader.result, kept);

  // Identify has consumed the header, and Restart does not move the input back, so the test has
  // to.
  Rewind(in);
  EXPECT_EQ(in.reader.ParseFile(), STATUS_OK);
  void* parsed = in.reader.result;
  auto* list = in.reader.elements;
  // A copy of the text, so that anything Restart prints makes the later comparison fail.
  const std::string echo = in.Echo();
  EXPECT_EQ(in.reader.Restart(), STATUS_OK);
  EXPECT_EQ(in.reader.result, parsed);
  EXPECT_EQ(in.reader.elements, list);
  EXPECT_EQ(in.Echo(), echo);

  in.Load("not ply");
  EXPECT_EQ(in.reader.ParseFile(), STATUS_NOT_PLY);
  EXPECT_EQ(in.reader.Restart(), STATUS_OK);
  // Neither the refused parse nor the Restart after it gives up the scene of the last good parse.
  EXPECT_EQ(in.reader.result, parsed);

  // A scene under construction is dropped; the leak check sees it released.
  in.reader.scene = NewScene("building");
  EXPECT_EQ(in.reader.Restart(), STATUS_OK);
  EXPECT_EQ(in.reader.scene, nullptr);
  EXPECT_EQ(in.reader.result, parsed);
}

// Finish runs after a good parse, when there is a scene, a list and text it could disturb. The
// pointers show that nothing was replaced, and the copied text that nothing was printed.
TEST(Finish, ChangesNothing) {
  MemoryReader in(plyFile);
  ASSERT_EQ(in.reader.ParseFile(), STATUS_OK);
  void* parsed = in.reader.result;
  auto* list = in.reader.elements;
  const std::string echo = in.Echo();
  in.reader.Finish();
  EXPECT_EQ(in.reader.result, parsed);
  EXPECT_EQ(in.reader.elements, list);
  EXPECT_EQ(in.Echo(), echo);
}

TEST(ParserPly, DeletingThroughEitherBaseReleasesTheWholeReader) {
  // Run under the sanitizers, a partial destruction shows as a leak and a
  // mismatched deletion as an error.
  enum Base { FRAMEWORK, BINARY_FRAMEWORK, SCENE_LIBRARY };
  // Each round needs a new reader, since it ends by deleting it.
  for (Base base : {FRAMEWORK, BINARY_FRAMEWORK, SCENE_LIBRARY}) {
    SCOPED_TRACE(int(base));
    KAVtextBufferedOutput output;
    auto* reader = new ParserPly(&output);
    // One less than the array's size, to leave out the terminating zero.
    reader->SetInputMemory(plyFile, sizeof plyFile - 1, "memory.ply");
    ASSERT_EQ(reader->ParseFile(), STATUS_OK);
    if (!reader->result) reader->result = NewScene("kept");
    // With result filled as well, the destructor has a scene to release in each of the two places,
    // plus the element list from the parse.
    reader->scene = NewScene("building");
    // The static type at the delete is the base, so only a virtual destructor in each of the three
    // reaches the parts of ParserPly outside it.
    switch (base) {
      case FRAMEWORK: delete static_cast<KAVparser*>(reader); break;
      case BINARY_FRAMEWORK: delete static_cast<KAVbinParser*>(reader); break;
      case SCENE_LIBRARY: delete static_cast<CorvelParser*>(reader); break;
    }
  }
}

namespace {

// The framework's thread count is the reader's: a host that holds only a
// KAVparser decides whether the body is decoded in pieces on threads.
TEST(ParserPly, FrameworkThreadCountDecidesTheDecodingThreads) {
  std::string bytes = "ply\nformat ascii 1.0\nelement vertex 4000\nproperty float x\nproperty float y\n"
                      "property float z\nend_header\n";
  // The lines come to 46,890 bytes: 14,890 digits and 8 further characters on each of the 4000. At
  // 1 KiB apiece that is about 45 pieces, enough for four threads.
  for (int i = 0; i < 4000; ++i) bytes += std::to_string(i) + " 0.5 -2\n";
  MemoryReader in(bytes);
  // Pieces as small as 1 KiB, so that this small body is worth cutting.
  in.reader.SetDecodeThreads(4, 1024);
  // The count is set through the base and read back through the reader, so a reader keeping a
  // separate count of its own would fail.
  KAVparser& parser = in.reader;
  // Starting with 1 shows that SetThreads overrides the 4 set above. For 0 no number of instances
  // is expected, only the count read back and a complete scene.
  for (unsigned threads : {1u, 4u, 0u}) {
    SCOPED_TRACE(threads);
    parser.SetThreads(threads);
    EXPECT_EQ(in.reader.DecodeThreads(), threads);
    // The last round has read the input to its end, so it is loaded again.
    in.Load(bytes);
    ASSERT_EQ(parser.Parse(), STATUS_OK);
    if (threads == 1) {
      EXPECT_EQ(in.reader.InstancesOnThreads(), 0);
    } else if (threads == 4) {
      EXPECT_GT(in.reader.InstancesOnThreads(), 0);
    }
    const auto* scene = static_cast<const pScene*>(in.reader.result);
    ASSERT_NE(scene, nullptr);
    // The number of vertices must not depend on how the body was cut: a line lost or read twice
    // where two pieces meet would change it.
    EXPECT_EQ(scene->objects[0]->vertices->CountItems(), 4000);
  }
}

}  // namespace
