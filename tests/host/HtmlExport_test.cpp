// Tests - ostrel --html: the page written for the bundled models, its blocks decoded by the test, the file
// name escaped, and the command lines and outputs it refuses.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Base64.h"
#include "RunOstrel.h"
#include "SampleEcho.h"
#include "support/PlyWriter.h"

namespace {

// An array the page's JSON lists for its first object.
struct PageArray {
  // Set once the JSON entry has been parsed in full; the block itself may still be absent or fail
  // to decode.
  bool listed = false;
  std::string type;
  // Counts single numbers, not points or triangles: six points of three floats are 18 items.
  std::size_t count = 0;
  std::vector<std::uint8_t> bytes;  // its block, decoded
  // Kept apart from the bytes because an empty block can decode well and still leave no bytes.
  bool decoded = false;
};

// Finds the entry by text search, so the first match on the page counts, then follows its block
// number to the script element with the data. On a missing or malformed entry or a missing block
// it returns what it has so far, and callers tell the cases apart by the two flags.
PageArray ArrayOf(const std::string& page, const std::string& name) {
  PageArray array;
  const std::size_t at = page.find("\"" + name + "\": {\"block\": ");
  if (at == std::string::npos) return array;
  unsigned block = 0;
  char type[16] = "";
  // Scanning starts at the quote that closes the name, which keeps the name out of the format
  // string. The width 15 leaves room for the terminator in the 16-byte buffer, and all three
  // conversions must succeed.
  if (std::sscanf(page.c_str() + at + 1 + name.size(),
                  "\": {\"block\": %u, \"type\": \"%15[a-z0-9]\", \"count\": %zu}", &block, type,
                  &array.count) != 3)
    return array;
  array.listed = true;
  array.type = type;
  const std::string open =
      "<script type=\"application/octet-stream\" id=\"ostrel-data-" + std::to_string(block) + "\">";
  const std::size_t from = page.find(open);
  if (from == std::string::npos) return array;
  const std::size_t begin = from + open.size(), end = page.find("</script>", begin);
  // The end is tested first, so no length is computed from a missing tag. Base64 has no '<', so
  // the first closing tag after the start ends the block.
  array.decoded = end != std::string::npos &&
                  DecodeBase64(std::string_view(page).substr(begin, end - begin), array.bytes);
  return array;
}

// Every type but uint8 counts as four bytes wide; an array of another width would need its own
// case here or fail the size checks.
std::size_t ItemSize(const std::string& type) { return type == "uint8" ? 1 : 4; }

TEST(OstrelHtml, WritesTheWholePageForEachExample) {
  for (const char* model : {"cube.ply", "cube_be.ply", "pyramid.ply", "torus.ply", "vase.ply"}) {
    SCOPED_TRACE(model);
    ScratchDir dir;
    const std::string out = dir.Path("view.html");
    OstrelRun run = RunOstrel({"-q", "--html", out, Example(model)});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out + run.err, "");
    const std::string page = ReadFileText(out);
    // Each piece is only searched for, so their order is not tested. The policy piece stops before
    // the digest, which depends on the script's text. The bytes C2 B7 are the UTF-8 middle dot.
    for (const std::string& piece :
         {std::string("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"),
          std::string("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src "
                      "'sha256-"),
          std::string("<title>") + model + " \xC2\xB7 ostrel</title>",
          std::string("<canvas id=\"view\"></canvas>"),
          std::string("<h1 id=\"file-name\">") + model + "</h1>",
          std::string("<details><summary>File header</summary>"), std::string("<li>vertex "),
          std::string("<div id=\"message\" hidden></div>"),
          std::string("<script type=\"application/json\" id=\"ostrel-scene\">{\n  \"format\": 1,"),
          std::string("<script>")})
      EXPECT_NE(page.find(piece), std::string::npos) << piece;
    const std::string end = "</script>\n</body></html>\n";
    // The min keeps the start from wrapping below zero on a page shorter than the ending, where
    // substr would throw instead of the comparison failing.
    EXPECT_EQ(page.substr(page.size() - std::min(page.size(), end.size())), end);
    // Every array the JSON lists decodes to its count of items.
    for (const char* name : {"points", "colours", "normals", "triangles", "extraVertices", "remap"}) {
      const PageArray array = ArrayOf(page, name);
      // A model need not have every array, so an unlisted one is passed over; points and triangles
      // are required below.
      if (!array.listed) continue;
      EXPECT_TRUE(array.decoded) << name;
      EXPECT_EQ(array.bytes.size(), array.count * ItemSize(array.type)) << name;
    }
    EXPECT_TRUE(ArrayOf(page, "points").listed);
    EXPECT_TRUE(ArrayOf(page, "triangles").listed);
  }
}

TEST(OstrelHtml, PointsAreTheScenesFloatsAndTrianglesTheFilesIndices) {
  // An octahedron of awkward floats, in triangles.
  const std::vector<float> points = {0.1f,      -1.5f, 3.25e-3f, -0.1f, 1.5f, 7.0f, 1e-7f, 2.0f / 3, -8.5f,
                                     123456.7f, 0,     -0.0f,    5,     5,    5,    -1,    0.3f,     0.7f};
  const std::vector<std::uint32_t> triangles = {0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4,
                                                2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5};
  PlyWriter ply(PlyEncoding::LittleEndian);
  ply.Declare("element vertex 6")
      .Declare("property float x")
      .Declare("property float y")
      .Declare("property float z");
  ply.Declare("element face 8").Declare("property list uchar int vertex_indices");
  for (float p : points) ply.Put("float", p);
  for (std::size_t t = 0; t < triangles.size(); t += 3)
    ply.Put("uchar", 3).Put("int", triangles[t]).Put("int", triangles[t + 1]).Put("int", triangles[t + 2]);
  ScratchDir dir;
  const std::string model = dir.Write("octahedron.ply", ply.Bytes()), out = dir.Path("octahedron.html");
  OstrelRun run = RunOstrel({"-q", "--html", out, model});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = ReadFileText(out);
  const PageArray pointArray = ArrayOf(page, "points"), triangleArray = ArrayOf(page, "triangles");
  // The sizes must match before memcmp, which would otherwise read past the shorter buffer.
  ASSERT_EQ(pointArray.bytes.size(), points.size() * 4);
  // Compares bits rather than values: 0 and -0.0f are equal under ==, yet a page that lost the
  // sign fails here.
  EXPECT_EQ(std::memcmp(pointArray.bytes.data(), points.data(), pointArray.bytes.size()), 0);
  ASSERT_EQ(triangleArray.bytes.size(), triangles.size() * 4);
  // The same 24 indices in the same order, so neither the order of the triangles nor their winding
  // may change.
  EXPECT_EQ(std::memcmp(triangleArray.bytes.data(), triangles.data(), triangleArray.bytes.size()), 0);
  EXPECT_NE(page.find("<li>face 8: list uchar int vertex_indices</li>"), std::string::npos);
}

TEST(OstrelHtml, FileNameIsEscapedWherePageShowsIt) {
  ScratchDir dir;
  // A file name cannot hold '/': the closing tag's slash is a backslash.
  const std::string name = "<script>alert('&\"')<\\script>.ply";
  std::filesystem::copy_file(Example("cube.ply"), dir.Path(name));
  OstrelRun run = RunOstrel({"-q", "--html", dir.Path("out.html"), dir.Path(name)});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string page = ReadFileText(dir.Path("out.html"));
  // Searches the whole page, so the raw name may not turn up in the embedded data either. The page
  // has script tags of its own, hence the search includes the word after the tag.
  EXPECT_EQ(page.find("<script>alert"), std::string::npos);
  const std::string escaped = "&lt;script&gt;alert(&#39;&amp;&quot;&#39;)&lt;\\script&gt;.ply";
  EXPECT_NE(page.find("<title>" + escaped + " \xC2\xB7 ostrel</title>"), std::string::npos);
  EXPECT_NE(page.find("<h1 id=\"file-name\">" + escaped + "</h1>"), std::string::npos);
}

TEST(OstrelHtml, NothingToDrawStillWritesThePageAndSaysSo) {
  PlyWriter ply(PlyEncoding::Ascii);
  ply.Declare("element vertex 3")
      .Declare("property float x")
      .Declare("property float y")
      .Declare("property float z");
  ply.Declare("element face 1").Declare("property list uchar int vertex_indices");
  for (int v = 0; v < 9; ++v) ply.Put("float", v);
  // Only vertices 0 to 2 exist, so the third index, 9, points past them and leaves the single face
  // undrawable.
  ply.Put("uchar", 3).Put("int", 0).Put("int", 1).Put("int", 9);
  ScratchDir dir;
  const std::string model = dir.Write("astray.ply", ply.Bytes()), out = dir.Path("astray.html");
  OstrelRun run = RunOstrel({"-q", "--html", out, model});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "ostrel: " + model + ": nothing to draw\n");
  // An array starts with a count of 0, so this holds whether the page lists an empty array or
  // none.
  EXPECT_EQ(ArrayOf(ReadFileText(out), "triangles").count, 0u);
}

// The page says there is nothing to draw exactly when the image does: a
// cloud whose points are none of them finite draws nothing, and the panel
// counts the points drawn.
TEST(OstrelHtml, SaysNothingToDrawWhenTheImageDoes) {
  const double inf = HUGE_VAL, nan = std::nan("");
  struct Case {
    const char* name;
    std::vector<std::vector<double>> points;
    bool nothing;
    const char* shown;  // the panel's points
  };
  // One coordinate that is not finite is enough to keep a point from being drawn: of the second
  // cloud's three points only the middle one counts.
  const std::vector<Case> cases = {
      {"allNotFinite", {{nan, 0, 0}, {0, inf, 0}, {-inf, nan, 1}}, true, "0"},
      {"oneFinite", {{nan, 0, 0}, {0.5, 0.25, 1}, {inf, 0, 0}}, false, "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlyWriter ply(PlyEncoding::LittleEndian);
    ply.Declare("element vertex " + std::to_string(c.points.size()))
        .Declare("property float x")
        .Declare("property float y")
        .Declare("property float z");
    for (const auto& point : c.points)
      for (double v : point) ply.Put("float", v);
    ScratchDir dir;
    const std::string model = dir.Write("cloud.ply", ply.Bytes());
    const std::string said = c.nothing ? "ostrel: " + model + ": nothing to draw\n" : "";
    for (const char* option : {"--png", "--html"}) {
      SCOPED_TRACE(option);
      // Skips the two dashes, so --png writes out.png and --html writes out.html.
      const std::string out = dir.Path(std::string("out.") + (option + 2));
      OstrelRun run = RunOstrel({"-q", option, out, model});
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, said);
      EXPECT_TRUE(FileExists(out));
    }
    // Read after the loop, because the page exists only once the second option has run.
    EXPECT_NE(ReadFileText(dir.Path("out.html")).find(std::string("<dt>points</dt><dd>") + c.shown + "</dd>"),
              std::string::npos);
  }
}

// Command lines refused before any file is read: status 2, one line, no page.
TEST(OstrelHtml, BadCommandLinesAreUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  ScratchDir dir;
  const std::string out = dir.Path("out.html"), cube = Example("cube.ply");
  // An expected text that ends in a newline is the whole of standard error; one without is only a
  // part to be found. No text may be empty, as its last character is looked at.
  const std::vector<Case> cases = {
      {{"--html", out, cube, cube}, "ostrel: --html: writes one FILE's scene unless OUT is a directory, and 2 FILEs were given\n"},
      {{"--html", cube}, "ostrel: no FILE to read: --html took '" + cube + "' as its OUT\n"},
      {{"--html", out, "--identify", cube}, "--identify"},
      {{"--html", out, "--view", "0,0", cube}, "--view requires --png"},
      {{"--html", cube, cube}, "would overwrite the input FILE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    OstrelRun run = RunOstrel(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    if (c.err.back() == '\n')
      EXPECT_EQ(run.err, c.err);
    else
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    // The cases share one directory, so a page left by one of them would fail the later ones too.
    EXPECT_FALSE(FileExists(out));
  }
}

TEST(OstrelHtml, OutputThatCannotBeWrittenFailsWithExitOne) {
  ScratchDir dir;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {dir.Path("nowhere/out.html"), "No such file or directory"},
      // A directory OUT names the page after the input: there a directory is in the way.
      {dir.Root(), "Is a directory"},
      {"/dev/full", "No space left on device"},
  };
  // Puts a directory where the page for cube.ply would go, which has to be done before the case
  // that passes the scratch directory as OUT.
  dir.MakeDirectory("cube.html");
  for (const auto& [out, reason] : cases) {
    SCOPED_TRACE(out);
    if (out == "/dev/full" && !FileExists(out)) continue;
    OstrelRun run = RunOstrel({"-q", "--html", out, Example("cube.ply")});
    EXPECT_EQ(run.status, 1);
    // The error names the file ostrel tried to write, so for a directory OUT that is the derived
    // page path, not the argument.
    const std::string subject = out == dir.Root() ? dir.Path("cube.html") : out;
    EXPECT_EQ(run.err, "ostrel: " + subject + ": " + reason + "\n");
  }
}

}  // namespace
