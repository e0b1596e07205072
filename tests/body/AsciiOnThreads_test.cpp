// Tests - ASCII bodies decoded in pieces on threads against the general reads, in every line layout.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support/DocumentBits.h"
#include "ScratchFileTest.h"
#include "pScene.h"
#include "support/CapturedStdout.h"
#include "support/MemoryReader.h"
#include "support/RandomPicks.h"

namespace {

// How a file lays its instances out on lines. The pieces count on one
// instance a line; every other layout must send them back to the word reads.
enum class Layout { Lines, CrLf, Split, Joined, BlankLines, Mixed };
const Layout kLayouts[] = {Layout::Lines,  Layout::Lines,      Layout::CrLf, Layout::Split,
                           Layout::Joined, Layout::BlankLines, Layout::Mixed};

// An ASCII file drawn from a seed: a vertex and a face element much as
// exporters write them, now and then with a property the pieces cannot take,
// an element around them, odd words, lists long and negative, and damage.
class AsciiFile {
public:
  explicit AsciiFile(std::uint32_t seed) : random(seed), layout(PickOf(random, kLayouts)) {
    header = "ply\nformat ascii 1.0\n";
    if (Chance(random, 20)) Element("edge", 1 + Pick(random, 30), {"int a", "int b"});
    const std::int32_t points = 1 + Pick(random, 300);
    std::vector<std::string> vertex = {"float x", "float y", "float z"};
    if (Chance(random, 15)) vertex[std::size_t(Pick(random, 3))] = Chance(random, 50) ? "double y" : "int z";
    if (Chance(random, 50)) vertex.insert(vertex.end(), {"float nx", "float ny", "float nz"});
    if (Chance(random, 50)) vertex.insert(vertex.end(), {"uchar red", "uchar green", "uchar blue"});
    if (Chance(random, 20)) vertex.push_back("uchar alpha");
    if (Chance(random, 15))
      vertex.insert(vertex.begin() + Pick(random, int(vertex.size())), "double quality");
    if (Chance(random, 5)) vertex.push_back("list uchar float weights");
    Element("vertex", points, vertex);
    std::vector<std::string> face = {"list uchar int vertex_indices"};
    if (Chance(random, 20)) face.insert(face.begin() + Pick(random, 2), "uchar flags");
    if (Chance(random, 5)) face.push_back("list uchar float texcoord");
    Element("face", 1 + Pick(random, 400), face, points);
    if (Chance(random, 20)) Element("edge", 1 + Pick(random, 30), {"int a", "int b"});
    header += "end_header\n";
    Damage();
  }

  const std::string& Bytes() const { return bytes; }

private:
  // Declares the element and writes its instances; `points` bounds the indices.
  void Element(const std::string& name, std::int32_t count, const std::vector<std::string>& properties,
               std::int32_t points = 1000) {
    header += "element " + name + " " + std::to_string(count) + "\n";
    for (const std::string& property : properties) header += "property " + property + "\n";
    for (std::int32_t i = 0; i < count; ++i) {
      std::vector<std::string> words;
      for (const std::string& property : properties) Values(property, points, words);
      Line(words);
    }
  }

  void Values(const std::string& property, std::int32_t points, std::vector<std::string>& words) {
    const bool list = property.compare(0, 5, "list ") == 0;
    const bool real =
        property.find("float ") != std::string::npos || property.find("double ") != std::string::npos;
    if (!list) {
      words.push_back(Value(real, 255));
      return;
    }
    // Mostly triangles and quads; now and then empty, negative, or longer
    // than the lists gathered on the stack.
    int n = Chance(random, 60) ? 3 : Chance(random, 60) ? 4 : Pick(random, 10);
    if (Chance(random, 3)) n = 63 + Pick(random, 4);
    if (Chance(random, 2)) n = -1;
    words.push_back(std::to_string(n));
    for (int i = 0; i < n; ++i)
      words.push_back(real || Chance(random, 2) ? Value(real, points) : std::to_string(Pick(random, points)));
  }

  std::string Value(bool real, std::int32_t below) {
    const char* const odd[] = {"-0",
                               "+5",
                               "1e3",
                               "0x1A",
                               "nan",
                               "-inf",
                               "12abc",
                               ".5",
                               "5.",
                               "00012",
                               "2147483648",
                               "-2147483649",
                               "1.0000000000000002",
                               "3.4028236e38",
                               "7\x01"};
    if (Chance(random, 2)) return PickOf(random, odd);
    // A word around the 255 bytes a word keeps.
    if (Chance(random, 1)) return std::string(250 + Pick(random, 10), '0') + "7";
    if (!real) return std::to_string(Pick(random, below > 0 ? below : 1));
    char word[64];
    std::snprintf(word, sizeof word, "%.*g", 1 + Pick(random, 17),
                  (Pick(random, 2000001) - 1000000) / 7777.0);
    return word;
  }

  // Writes one instance's words in the file's layout.
  void Line(const std::vector<std::string>& words) {
    const bool odd = layout == Layout::Mixed ? Chance(random, 10) : Chance(random, 30);
    const Layout now = layout == Layout::Mixed ? PickOf(random, kLayouts) : layout;
    if (odd && Chance(random, 10)) body += Chance(random, 50) ? " " : "\t ";
    for (std::size_t w = 0; w < words.size(); ++w) {
      body += words[w];
      if (w + 1 == words.size()) break;
      // An instance that goes on past a line end.
      body += odd && now == Layout::Split && Chance(random, 30) ? "\n" : Chance(random, 95) ? " " : "  \t";
    }
    if (odd && now == Layout::Joined) {
      body += " ";  // the next instance on the same line
      return;
    }
    if (odd && Chance(random, 10)) body += " ";
    body += now == Layout::CrLf ? "\r\n" : "\n";
    if (odd && now == Layout::BlankLines) body += Chance(random, 50) ? "\n" : " \n";
  }

  void Damage() {
    bytes = header + body;
    if (Chance(random, 15)) bytes.resize(header.size() + std::size_t(Pick(random, int(body.size()) + 1)));
    if (Chance(random, 10) && bytes.size() > header.size()) {
      const std::size_t at = header.size() + std::size_t(Pick(random, int(bytes.size() - header.size())));
      bytes[at] = char(Pick(random, 256));
    }
  }

  Random random;
  Layout layout;
  std::string header, body, bytes;
};

std::uint32_t Bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Everything a parse shows and makes: status, echo, what went straight to
// stdout, the cut, the body's visits, and the scene's points, attributes and
// faces, bit for bit, in one stream of words.
struct Result {
  std::int32_t status = -1;
  std::string echo, printed, incomplete;
  std::uint64_t visits = 0;
  std::vector<std::uint32_t> scene;
  std::string document;        // DocumentBits of the scene's document
  std::int64_t onThreads = 0;  // not compared: how many instances the pieces took

  bool operator==(const Result& other) const {
    return status == other.status && echo == other.echo && printed == other.printed &&
           incomplete == other.incomplete && visits == other.visits && scene == other.scene &&
           document == other.document;
  }
};

template <typename T>
void Fold(const CorvelArray<T>* items, std::vector<std::uint32_t>& scene) {
  scene.push_back(items ? std::uint32_t(items->CountItems()) : 0xFFFFFFFFu);
  if (!items) return;
  for (std::int32_t i = 0; i < items->CountItems(); ++i) {
    float components[sizeof(T) / sizeof(float)];
    std::memcpy(components, &(*items)[i], sizeof(T));
    for (float component : components) scene.push_back(Bits(component));
  }
}

// How a parse reads: the general reads alone (the reference), or the
// in-place readers on `threads` threads, pieces of at least `minimum` bytes,
// from memory (window 0) or through a file window.
struct Reading {
  bool inPlace;
  unsigned threads;
  std::size_t minimum;
  std::size_t window;
};

class AsciiOnThreads : public ScratchFileTest {
protected:
  Result Parse(const std::string& bytes, const Reading& how) {
    Result result;
    MemoryReader in(bytes);
    in.reader.SetInPlaceReading(how.inPlace);
    in.reader.SetDecodeThreads(how.threads, how.minimum);
    if (how.window > 0) {
      in.reader.binLexer->GetInput()->SetWindowSize(how.window);
      EXPECT_EQ(in.reader.SetInput(entry_ref(path.c_str()), 0), 0) << in.reader.InputError();
    }
    CapturedStdout printed;
    result.status = in.reader.Parse();
    result.printed = printed.Text();
    result.echo = in.Echo();
    result.incomplete = in.reader.Incomplete();
    result.visits = in.reader.Budget().Visits();
    result.onThreads = in.reader.InstancesOnThreads();
    if (const auto* scene = static_cast<const pScene*>(in.reader.result)) {
      result.document = DocumentBits(scene->document.get());
      const pObject& object = *scene->objects[0];
      Fold<pPoint3>(object.vertices, result.scene);
      Fold(object.normals, result.scene);
      Fold(object.colours, result.scene);
      Fold(object.texCoords, result.scene);
      for (std::int32_t f = 0; f < object.faces.CountItems(); ++f) {
        const pFace& face = *object.faces[f];
        result.scene.push_back(0xFACEu);
        result.scene.insert(result.scene.end(), face.Indices(), face.Indices() + face.count);
      }
    }
    return result;
  }

};

// Every file reads on threads as the general reads read it, whatever its
// lines hold, from memory and through windows that cut lines and pieces at
// every offset; the pieces do take the files whose lines hold an instance
// each.
TEST_F(AsciiOnThreads, PiecesGiveWhatTheGeneralReadsGive) {
  constexpr std::uint32_t kFiles = 300;
  const unsigned threads[] = {2, 3, 4, 8};
  const std::size_t minimums[] = {1, 2, 7, 40, 300, 2000};
  const std::size_t windows[] = {0, 0, 9, 64, 333, 4096};
  std::int64_t onThreads = 0;
  for (std::uint32_t seed = 1; seed <= kFiles; ++seed) {
    const AsciiFile file(seed);
    Random random(seed * 104729u);
    const Reading reading{true, PickOf(random, threads), PickOf(random, minimums), PickOf(random, windows)};
    SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(file.Bytes().size()) + " bytes, " +
                 std::to_string(reading.threads) + " threads, pieces of " + std::to_string(reading.minimum) +
                 ", window " + std::to_string(reading.window));
    WriteFile(file.Bytes());
    const Result reference = Parse(file.Bytes(), {false, 1, 1, 0});
    const Result got = Parse(file.Bytes(), reading);
    EXPECT_TRUE(got == reference);
    if (HasFailure()) {
      EXPECT_EQ(got.status, reference.status);
      EXPECT_EQ(got.echo, reference.echo);
      EXPECT_EQ(got.printed, reference.printed);
      EXPECT_EQ(got.incomplete, reference.incomplete);
      EXPECT_EQ(got.visits, reference.visits);
      EXPECT_EQ(got.scene.size(), reference.scene.size());
      return;
    }
    onThreads += got.onThreads;
  }
  // Most instances sit one a line, though odd words send many pieces back:
  // a share of them went to the pieces.
  EXPECT_GT(onThreads, 5000);
}

// A body of many lines reads alike on one thread and on several, with the
// pieces of their usual least size, and through the usual window the
// threads grow.
TEST_F(AsciiOnThreads, ALargeBodyReadsAlikeOnOneThreadAndOnMany) {
  std::string bytes =
      "ply\nformat ascii 1.0\nelement vertex 60000\nproperty float x\nproperty float y\nproperty float z\n"
      "property float nx\nproperty float ny\nproperty float nz\nproperty uchar red\nproperty uchar green\n"
      "property uchar blue\nelement face 120000\nproperty list uchar int vertex_indices\nend_header\n";
  Random random(7);
  char line[256];
  for (int i = 0; i < 60000; ++i) {
    const double a = i * 0.0001, b = i * 0.37;
    std::snprintf(line, sizeof line, "%.8g %.8g %.8g %.7g %.7g %.7g %d %d %d\n", a, b, -a * b, a / 7, -b / 9,
                  0.5, i % 256, (i * 7) % 256, 255);
    bytes += line;
  }
  for (int i = 0; i < 120000; ++i) {
    std::snprintf(line, sizeof line, "3 %d %d %d\n", Pick(random, 60000), Pick(random, 60000), i % 60000);
    bytes += line;
  }
  ASSERT_GT(bytes.size(), 2 * ParserPly::kDecodePieceMinimum);
  WriteFile(bytes);
  const Result reference = Parse(bytes, {true, 1, ParserPly::kDecodePieceMinimum, 0});
  EXPECT_EQ(reference.onThreads, 0);
  for (const Reading& reading :
       {Reading{true, 4, ParserPly::kDecodePieceMinimum, 0},
        Reading{true, 3, ParserPly::kDecodePieceMinimum, KAVbinBufferedInput::kBufferSize},
        Reading{true, 16, 4096, 0}, Reading{true, 5, 1000, 20000}}) {
    SCOPED_TRACE(std::to_string(reading.threads) + " threads, pieces of " + std::to_string(reading.minimum) +
                 ", window " + std::to_string(reading.window));
    const Result got = Parse(bytes, reading);
    EXPECT_TRUE(got == reference);
    EXPECT_GT(got.onThreads, 100000);
  }
}

// Values the scene does not take are the document's own columns; the
// pieces fill them too, each instance's where its line says, with what one
// thread gives.
TEST_F(AsciiOnThreads, TheDocumentsOwnColumnsReadAlikeOnOneThreadAndOnMany) {
  std::string bytes =
      "ply\nformat ascii 1.0\nelement vertex 40000\nproperty float x\nproperty float y\nproperty float z\n"
      "property float confidence\nproperty ushort intensity\nproperty double t\n"
      "element face 80000\nproperty list uchar int vertex_indices\nproperty uchar flags\nend_header\n";
  Random random(11);
  char line[256];
  for (int i = 0; i < 40000; ++i) {
    std::snprintf(line, sizeof line, "%.8g %.8g %.8g %.7g %d %.17g\n", i * 0.001, i * 0.5, -i * 0.25,
                  i / 40000.0, (i * 37) % 65536, 4100000.0 + i * 1e-6);
    bytes += line;
  }
  for (int i = 0; i < 80000; ++i) {
    std::snprintf(line, sizeof line, "3 %d %d %d %d\n", Pick(random, 40000), Pick(random, 40000), i % 40000,
                  i % 251);
    bytes += line;
  }
  ASSERT_GT(bytes.size(), 2 * ParserPly::kDecodePieceMinimum);
  WriteFile(bytes);
  const Result reference = Parse(bytes, {false, 1, ParserPly::kDecodePieceMinimum, 0});
  for (const Reading& reading : {Reading{true, 4, ParserPly::kDecodePieceMinimum, 0}, Reading{true, 16, 4096, 0},
                                 Reading{true, 5, 1000, 20000}}) {
    SCOPED_TRACE(std::to_string(reading.threads) + " threads, pieces of " + std::to_string(reading.minimum) +
                 ", window " + std::to_string(reading.window));
    const Result got = Parse(bytes, reading);
    EXPECT_TRUE(got == reference);
    EXPECT_EQ(got.document, reference.document);
    EXPECT_GT(got.onThreads, 60000);
  }
}

// Lists of the document's own beside the scene's values, in the vertices
// and in the faces beside their index list: each piece stages its lists'
// items and the calling thread adds those of the instances agreed on, in
// order. Now and then a line the pieces cannot take (an instance over two
// lines, one of odd spacing, an item that spells no number) sends the rest
// of a round to the word reads, and the file cut inside the faces ends a
// piece part-way: every reading gives what one thread gives.
TEST_F(AsciiOnThreads, ListsOfTheDocumentsOwnReadAlikeOnOneThreadAndOnMany) {
  std::string bytes =
      "ply\nformat ascii 1.0\nelement vertex 30000\nproperty float x\nproperty float y\nproperty float z\n"
      "property double quality\nproperty list uchar float weights\nproperty list ushort short tags\n"
      "element face 60000\nproperty uchar flags\nproperty list uchar int vertex_indices\n"
      "property list uchar float texcoord\nend_header\n";
  Random random(23);
  char line[512];
  // `value`: where a word the scene reads starts.
  const auto odd = [&](int i, std::string& text, std::size_t value) {
    if (i % 7001 == 5000) text.replace(value, text.find(' ', value) - value, "comment");  // not a number
    if (i == 20000) text.replace(text.find(' '), 1, "\n");        // an instance over two lines
    if (i % 3001 == 11) text.replace(text.find(' '), 1, " \t ");  // odd spacing, still one a line
    if (i % 5003 == 13) text.replace(text.rfind(' '), 1, " x");   // a list word that spells no number
  };
  for (int i = 0; i < 30000; ++i) {
    std::snprintf(line, sizeof line, "%.8g %.8g %.8g %.17g %d", i * 0.001, i * 0.5, -i * 0.25, i / 3.0, i % 5);
    std::string text = line;
    for (int k = 0; k < i % 5; ++k) text += " " + std::to_string(k * 0.125 + i);
    const int tags = i % 97 == 0 ? 70 : i % 3;
    text += " " + std::to_string(tags);
    for (int k = 0; k < tags; ++k) text += " " + std::to_string(k - i % 40000);
    odd(i, text, 0);
    bytes += text + "\n";
  }
  for (int i = 0; i < 60000; ++i) {
    const int corners = i % 11 == 0 ? 4 : 3;
    std::string text = std::to_string(i % 251) + " " + std::to_string(corners);
    const std::size_t index = text.size() + 1;
    for (int k = 0; k < corners; ++k) text += " " + std::to_string(Pick(random, 30000));
    const int uvs = i % 13 == 0 ? 0 : 2 * corners;
    text += " " + std::to_string(uvs);
    for (int k = 0; k < uvs; ++k) text += " " + std::to_string(Pick(random, 1000) / 999.0);
    odd(i, text, index);
    bytes += text + "\n";
  }
  ASSERT_GT(bytes.size(), 4 * ParserPly::kDecodePieceMinimum);
  for (const std::size_t size : {bytes.size(), bytes.size() - bytes.size() / 7}) {
    const std::string file = bytes.substr(0, size);
    SCOPED_TRACE(std::to_string(file.size()) + " bytes");
    WriteFile(file);
    const Result reference = Parse(file, {false, 1, ParserPly::kDecodePieceMinimum, 0});
    const Result oneThread = Parse(file, {true, 1, ParserPly::kDecodePieceMinimum, 0});
    EXPECT_TRUE(oneThread == reference);
    EXPECT_EQ(oneThread.document, reference.document);
    for (const Reading& reading : {Reading{true, 4, ParserPly::kDecodePieceMinimum, 0}, Reading{true, 16, 4096, 0},
                                   Reading{true, 5, 1000, 20000}, Reading{true, 3, 200, 0}}) {
      SCOPED_TRACE(std::to_string(reading.threads) + " threads, pieces of " + std::to_string(reading.minimum) +
                   ", window " + std::to_string(reading.window));
      const Result got = Parse(file, reading);
      EXPECT_TRUE(got == reference);
      EXPECT_EQ(got.document, reference.document);
      EXPECT_GT(got.onThreads, 10000);
    }
  }
}

}  // namespace
