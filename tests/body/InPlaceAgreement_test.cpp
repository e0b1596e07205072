// Tests - the in-place readers against the general reads, on generated and damaged files, in every window.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
#include "support/PlyWriter.h"

namespace {

// The type words a header may use for the eight types, with what the test
// writes for them.
struct TypeWord {
  const char* word;
  int width;  // in binary data
  bool real;
  bool isSigned;
};
const TypeWord kTypes[] = {
    {"char", 1, false, true},    {"uchar", 1, false, false},  {"short", 2, false, true},
    {"ushort", 2, false, false}, {"int", 4, false, true},     {"uint", 4, false, false},
    {"float", 4, true, true},    {"double", 8, true, true},   {"int8", 1, false, true},
    {"uint8", 1, false, false},  {"int16", 2, false, true},   {"uint16", 2, false, false},
    {"int32", 4, false, true},   {"uint32", 4, false, false}, {"float32", 4, true, true},
    {"float64", 8, true, true},
};
// Words in a type position that name no type; the data holds nothing for them.
const char* const kOddTypes[] = {"foo", "12", "end_header", "element", "list", "ply", "float16"};

const TypeWord* FindType(const std::string& word) {
  for (const TypeWord& type : kTypes)
    if (word == type.word) return &type;
  return nullptr;
}

struct Property {
  std::string countType;  // empty for a scalar
  std::string type;
  std::string name;
};
struct Element {
  std::string name;
  std::int32_t count;
  std::vector<Property> properties;
};

// A file drawn from a seed: a layout as exporters write it or a wild one,
// and data that follows the layout, with the odd word or value among it.
class FileMaker {
public:
  FileMaker(PlyEncoding encoding, std::uint32_t seed)
      : encoding(encoding), random(seed), sameCounts(seed % 3 == 0), extraLists(seed % 4 == 2) {
    if (Chance(random, 55))
      Typical();
    else
      Wild();
    for (const Element& element : elements)
      for (std::int32_t i = 0; i < element.count; ++i) {
        for (const Property& property : element.properties) Data(property);
        if (Ascii()) body += Chance(random, 10) ? "\r\n" : "\n";
      }
  }

  std::vector<std::string> HeaderLines() const {
    std::vector<std::string> lines;
    for (const Element& element : elements) {
      lines.push_back("element " + element.name + " " + std::to_string(element.count));
      for (const Property& p : element.properties)
        lines.push_back("property " + (p.countType.empty() ? "" : "list " + p.countType + " ") + p.type +
                        " " + p.name);
    }
    return lines;
  }
  const std::string& Body() const { return body; }
  PlyEncoding Encoding() const { return encoding; }

private:
  bool Ascii() const { return encoding == PlyEncoding::Ascii; }

  std::string AnyType(int oddPercent) {
    return Chance(random, oddPercent) ? PickOf(random, kOddTypes) : PickOf(random, kTypes).word;
  }

  // The vertex attributes' names, in groups whose members often come
  // together; a file takes some of each group, in part or in full.
  static const std::vector<std::vector<const char*>>& AttributeGroups() {
    static const std::vector<std::vector<const char*>> groups = {
        {"nx", "ny", "nz"},
        {"normal_x", "normal_y", "normal_z"},
        {"red", "green", "blue", "alpha"},
        {"diffuse_red", "diffuse_green", "diffuse_blue"},
        {"u", "v"},
        {"s", "t"},
        {"texture_u", "texture_v"},
        {"texture_s", "texture_t"},
    };
    return groups;
  }

  // Attributes as exporters write them (float normals and texture
  // coordinates, uchar colours) or of any type, in full or in part, now and
  // then a name twice.
  void Attributes(Element& vertex) {
    for (const std::vector<const char*>& group : AttributeGroups()) {
      if (!Chance(random, 25)) continue;
      const bool colour = group[0][0] == 'r' || group[0][0] == 'd';
      const char* usual = colour ? (Chance(random, 80) ? "uchar" : "ushort") : "float";
      const bool partial = Chance(random, 20);
      for (const char* name : group) {
        if (partial && Chance(random, 50)) continue;
        vertex.properties.push_back({"", Chance(random, 75) ? usual : PickOf(random, kTypes).word, name});
      }
    }
    if (Chance(random, 10) && !vertex.properties.empty()) {
      Property again = vertex.properties[std::size_t(Pick(random, int(vertex.properties.size())))];
      if (Chance(random, 50)) again.type = PickOf(random, kTypes).word;
      vertex.properties.push_back(again);
    }
  }

  void Typical() {
    Element vertex{"vertex", Pick(random, 40), {}};
    const char* coordinate = Chance(random, 80) ? "float" : PickOf(random, kTypes).word;
    for (const char* axis : {"x", "y", "z"}) vertex.properties.push_back({"", coordinate, axis});
    if (Chance(random, 40))
      for (const char* axis : {"nx", "ny", "nz"}) vertex.properties.push_back({"", "float", axis});
    if (Chance(random, 40))
      for (const char* colour : {"red", "green", "blue"}) vertex.properties.push_back({"", "uchar", colour});
    Attributes(vertex);
    // Now and then the attributes in another order, among the coordinates.
    if (Chance(random, 15)) std::shuffle(vertex.properties.begin(), vertex.properties.end(), random);
    Element face{Chance(random, 85) ? "face" : "tristrips", Pick(random, 40), {}};
    face.properties.push_back({Chance(random, 70) ? "uchar" : PickOf(random, kTypes).word,
                               Chance(random, 70) ? "int" : PickOf(random, kTypes).word,
                               Chance(random, 80) ? "vertex_indices" : "vertex_index"});
    if (Chance(random, 30)) face.properties.push_back({"", "uchar", "flags"});
    // In some files lists beside the values, as some exporters write them,
    // so that instances vary in width.
    if (extraLists) {
      vertex.properties.push_back({"uchar", "float", "weights"});
      face.properties.push_back({"uchar", "float", "texcoord"});
    }
    elements = {vertex, face};
    if (Chance(random, 30))
      elements.push_back({"edge", Pick(random, 20), {{"", "int", "a"}, {"", "int", "b"}}});
  }

  void Wild() {
    const char* const names[] = {"vertex", "face", "edge", "vertex", "face", "tristrips"};
    const char* const properties[] = {"x",     "y",     "z", "vertex_indices", "vertex_index", "red", "nx",
                                      "alpha", "green", "t", "texture_u",      "diffuse_blue", "w"};
    const int elementCount = 1 + Pick(random, 4);
    for (int e = 0; e < elementCount; ++e) {
      Element element{PickOf(random, names), Pick(random, 25), {}};
      const int propertyCount = Pick(random, 7);
      for (int p = 0; p < propertyCount; ++p) {
        // Now and then a name around the 255 bytes a word keeps.
        const std::string name =
            Chance(random, 3) ? std::string(250 + Pick(random, 10), 'n') + "xyz" : PickOf(random, properties);
        if (Chance(random, 35))
          element.properties.push_back({AnyType(15), AnyType(15), name});
        else
          element.properties.push_back({"", AnyType(20), name});
      }
      elements.push_back(element);
    }
  }

  // A list: its count, mostly short, sometimes past the lists gathered on
  // the stack, sometimes negative; then that many items.
  void Data(const Property& property) {
    if (property.countType.empty()) {
      Value(property.type);
      return;
    }
    const TypeWord* countType = FindType(property.countType);
    std::int32_t n = Pick(random, 6);
    if (Chance(random, 8)) n = 60 + Pick(random, 12);
    // In some files every list but the long ones has three items, as in a
    // mesh of triangles, so that runs of one count are long.
    if (sameCounts && n < 60) n = 3;
    if (countType && !countType->real && countType->width == 1 && !countType->isSigned) n = n & 0xFF;
    if (Chance(random, 5) && (!countType || countType->isSigned)) n = -1 - Pick(random, 3);
    Count(countType, n);
    for (std::int32_t i = 0; i < n; ++i) Value(property.type);
  }

  void Count(const TypeWord* type, std::int32_t n) {
    if (Ascii()) {
      Word(type && type->real && Chance(random, 30) ? std::to_string(n) + ".7" : std::to_string(n));
      return;
    }
    if (!type) return;
    if (type->real) {
      if (type->width == 4) {
        const float value = float(n);
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Pack(bits, 4);
      } else {
        const double value = double(n);
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Pack(bits, 8);
      }
      return;
    }
    Pack(std::uint64_t(std::int64_t(n)), type->width);
  }

  void Value(const std::string& typeWord) {
    const TypeWord* type = FindType(typeWord);
    if (!Ascii()) {
      // Any bits: NaN payloads, denormals and huge values included; a type
      // that names none gets a few stray bytes now and then.
      const int width = type ? type->width : (Chance(random, 20) ? 1 + Pick(random, 4) : 0);
      for (int i = 0; i < width; ++i) body += char(Pick(random, 256));
      return;
    }
    const char* const odd[] = {"-0",      "+5",    "1e3",        "0x1A",        "nan",
                               "-inf",    "12abc", "abc",        ".5",          "5.",
                               "-.25e-2", "00012", "2147483648", "-2147483649", "1.0000000000000002",
                               "3.4028236e38"};
    if (Chance(random, 12)) {
      Word(PickOf(random, odd));
    } else if (Chance(random, 3)) {
      // A digit around the 255 bytes a word keeps: whether it is kept
      // changes the value.
      Word(std::string(248 + Pick(random, 11), '0') + "7");
    } else if (type && type->real) {
      char word[64];
      std::snprintf(word, sizeof word, "%.*f", Pick(random, 9), (Pick(random, 20001) - 10000) / 37.0);
      Word(word);
    } else {
      Word(std::to_string(Pick(random, 2000) - (type && type->isSigned ? 1000 : 0)));
    }
  }

  void Word(const std::string& word) {
    body += word;
    const char* const gaps[] = {" ", " ", " ", " ", "\t", "  ", " \t "};
    body += PickOf(random, gaps);
  }

  // The low `width` bytes of the bits in the file's byte order.
  void Pack(std::uint64_t bits, int width) {
    for (int i = 0; i < width; ++i) {
      const int shift = encoding == PlyEncoding::BigEndian ? width - 1 - i : i;
      body += char((bits >> (8 * shift)) & 0xFF);
    }
  }

  PlyEncoding encoding;
  Random random;
  bool sameCounts;
  bool extraLists;
  std::vector<Element> elements;
  std::string body;
};

// The damage a variant does to a file.
enum class Damage { None, Truncated, FlippedBytes, OddCount, OddType };
const Damage kDamages[] = {Damage::None, Damage::Truncated, Damage::FlippedBytes, Damage::OddCount,
                           Damage::OddType};
const char* DamageName(Damage damage) {
  switch (damage) {
    case Damage::None: return "whole";
    case Damage::Truncated: return "truncated";
    case Damage::FlippedBytes: return "flipped bytes";
    case Damage::OddCount: return "odd count";
    case Damage::OddType: return "odd type";
  }
  return "";
}

std::string Damaged(const FileMaker& file, Damage damage, Random& random) {
  std::vector<std::string> lines = file.HeaderLines();
  if (damage == Damage::OddCount || damage == Damage::OddType) {
    std::vector<std::size_t> candidates;
    const char* prefix = damage == Damage::OddCount ? "element " : "property ";
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].compare(0, std::strlen(prefix), prefix) == 0) candidates.push_back(i);
    if (!candidates.empty()) {
      std::string& line = lines[candidates[std::size_t(Pick(random, int(candidates.size())))]];
      if (damage == Damage::OddCount) {
        const char* const counts[] = {"0", "1", "-1", "-7", "2147483647", "1048576", "x", "3.5", "100"};
        line = line.substr(0, line.rfind(' ') + 1) + PickOf(random, counts);
      } else {
        // One of the type words: the word after "property", or after "list".
        std::vector<std::string> words;
        for (std::size_t at = 0, next; at <= line.size(); at = next + 1) {
          next = line.find(' ', at);
          if (next == std::string::npos) next = line.size();
          words.push_back(line.substr(at, next - at));
        }
        // A scalar of the odd type "list" reads as a shorter list line.
        const std::size_t at = words[1] == "list" ? 2 + std::size_t(Pick(random, 2)) : 1;
        if (at + 1 < words.size())
          words[at] = Chance(random, 60) ? PickOf(random, kOddTypes) : PickOf(random, kTypes).word;
        line.clear();
        for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
      }
    }
  }
  PlyWriter writer(file.Encoding());
  for (const std::string& line : lines) writer.Declare(line);
  std::string bytes = writer.Header() + file.Body();
  if (damage == Damage::Truncated) bytes.resize(std::size_t(Pick(random, int(bytes.size()) + 1)));
  if (damage == Damage::FlippedBytes) {
    const std::size_t header = writer.Header().size();
    const int flips = 1 + Pick(random, 4);
    for (int f = 0; f < flips && !bytes.empty(); ++f) {
      // Mostly in the body, where the readers are; now and then in the header.
      const bool inBody = bytes.size() > header && Chance(random, 85);
      const std::size_t at = inBody ? header + std::size_t(Pick(random, int(bytes.size() - header)))
                                    : std::size_t(Pick(random, int(std::min(bytes.size(), header))));
      bytes[at] = Chance(random, 50) ? char(bytes[at] ^ (1 << Pick(random, 8))) : char(Pick(random, 256));
    }
  }
  return bytes;
}

// Everything a parse shows: its status, the echo (header, parse lines,
// warnings and the summary), what it printed straight to stdout, what it
// could not read, and the scene it made, points bit for bit.
struct Outcome {
  std::int32_t status = -1;
  std::string echo;
  std::string printed;
  std::string incomplete;
  std::vector<std::uint32_t> pointBits;
  // Each attribute array's components, bit for bit, behind a presence mark.
  std::vector<std::uint32_t> normalBits, colourBits, texCoordBits;
  std::int32_t colourPrecision = -1;
  bool colourAlpha = false;
  std::vector<std::vector<std::int32_t>> faces;
  std::string document;  // DocumentBits of the scene's document
  std::int64_t onThreads = 0;  // not compared: the instances the ASCII pieces took
};

std::uint32_t Bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The components of every item of an attribute array, one present mark
// first; nothing when the array is absent.
template <typename T>
std::vector<std::uint32_t> ComponentBits(const CorvelArray<T>* items) {
  std::vector<std::uint32_t> bits;
  if (!items) return bits;
  bits.push_back(0xA77u);
  static_assert(sizeof(T) % sizeof(float) == 0, "attributes are floats");
  for (std::int32_t i = 0; i < items->CountItems(); ++i) {
    float components[sizeof(T) / sizeof(float)];
    std::memcpy(components, &(*items)[i], sizeof(T));
    for (float component : components) bits.push_back(Bits(component));
  }
  return bits;
}

// A parse as the host runs it, from memory or from a file read through a
// window of `window` bytes, with the in-place readers on or off. The file is
// named as the memory input is, so that the summaries agree.
class Parses : public ScratchFileTest {
protected:
  // window 0: the bytes as one block in memory. `threads` above 1 decodes
  // on that many threads, in pieces as small as a byte.
  Outcome Parse(const std::string& bytes, bool inPlace, std::size_t window, unsigned threads = 1) {
    Outcome outcome;
    MemoryReader in(bytes);
    in.reader.SetInPlaceReading(inPlace);
    in.reader.SetDecodeThreads(threads, threads > 1 ? 1 : ParserPly::kDecodePieceMinimum);
    if (window > 0) {
      in.reader.binLexer->GetInput()->SetWindowSize(window);
      EXPECT_EQ(in.reader.SetInput(entry_ref(path.c_str()), 0), 0) << in.reader.InputError();
    }
    CapturedStdout printed;
    outcome.status = in.reader.Parse();
    outcome.printed = printed.Text();
    outcome.echo = in.Echo();
    outcome.incomplete = in.reader.Incomplete();
    outcome.onThreads = in.reader.InstancesOnThreads();
    if (const auto* scene = static_cast<const pScene*>(in.reader.result)) {
      outcome.document = DocumentBits(scene->document.get());
      const pObject& object = *scene->objects[0];
      for (std::int32_t i = 0; i < object.vertices->CountItems(); ++i) {
        const pPoint3& point = (*object.vertices)[i];
        for (float value : {point.x, point.y, point.z}) outcome.pointBits.push_back(Bits(value));
      }
      outcome.normalBits = ComponentBits(object.normals);
      outcome.colourBits = ComponentBits(object.colours);
      outcome.texCoordBits = ComponentBits(object.texCoords);
      if (object.colours) {
        outcome.colourPrecision = object.colourPrecision;
        outcome.colourAlpha = object.colourAlpha;
      }
      // Every attribute array holds one item per point.
      for (const std::int32_t items : {object.normals ? object.normals->CountItems() : -1,
                                       object.colours ? object.colours->CountItems() : -1,
                                       object.texCoords ? object.texCoords->CountItems() : -1})
        if (items >= 0) {
          EXPECT_EQ(items, object.vertices->CountItems());
        }
      for (std::int32_t f = 0; f < object.faces.CountItems(); ++f) {
        const pFace& face = *object.faces[f];
        outcome.faces.emplace_back(face.Indices(), face.Indices() + face.count);
      }
    }
    return outcome;
  }

  static void ExpectSame(const Outcome& got, const Outcome& expected) {
    EXPECT_EQ(got.status, expected.status);
    EXPECT_EQ(got.echo, expected.echo);
    EXPECT_EQ(got.printed, expected.printed);
    EXPECT_EQ(got.incomplete, expected.incomplete);
    EXPECT_EQ(got.pointBits, expected.pointBits);
    EXPECT_EQ(got.normalBits, expected.normalBits);
    EXPECT_EQ(got.colourBits, expected.colourBits);
    EXPECT_EQ(got.texCoordBits, expected.texCoordBits);
    EXPECT_EQ(got.colourPrecision, expected.colourPrecision);
    EXPECT_EQ(got.colourAlpha, expected.colourAlpha);
    EXPECT_EQ(got.faces, expected.faces);
    EXPECT_EQ(got.document, expected.document);
  }

};

// Every file, whole and damaged, reads alike through the in-place readers
// and the general reads, from memory and through windows of a few bytes to
// a few kilobytes, so that instances, words and values straddle the ends of
// the window at every offset.
TEST_F(Parses, InPlaceReadersGiveWhatTheGeneralReadsGive) {
  constexpr std::uint32_t kFiles = 120;
  // Tiny windows read a byte or two per system call: larger files get the
  // larger ones.
  const std::size_t windows[] = {1, 2, 3, 5, 8, 13, 21, 64, 100, 257, 4096};
  const std::size_t largerWindows[] = {5, 8, 13, 21, 64, 100, 257, 4096};
  // Instances of ASCII files whose vertices and faces carry lists beside
  // the scene's values (seed % 4 == 2) that the pieces took.
  std::int64_t listsOnThreads = 0;
  for (PlyEncoding encoding : {PlyEncoding::Ascii, PlyEncoding::BigEndian, PlyEncoding::LittleEndian}) {
    for (std::uint32_t seed = 1; seed <= kFiles; ++seed) {
      const FileMaker file(encoding, seed);
      Random random(seed * 7919u);
      for (Damage damage : kDamages) {
        const std::string bytes = Damaged(file, damage, random);
        const std::size_t window =
            bytes.size() < 800 ? PickOf(random, windows) : PickOf(random, largerWindows);
        SCOPED_TRACE(std::string(EncodingName(encoding)) + ", seed " + std::to_string(seed) + ", " +
                     DamageName(damage) + ", " + std::to_string(bytes.size()) + " bytes, window " +
                     std::to_string(window));
        WriteFile(bytes);
        const Outcome reference = Parse(bytes, false, 0);
        ExpectSame(Parse(bytes, true, 0), reference);
        ExpectSame(Parse(bytes, true, window), reference);
        ExpectSame(Parse(bytes, false, window), reference);
        // Runs cut into pieces of an instance or two, read from the memory
        // block and from the file, around the window and through it.
        const Outcome pieces = Parse(bytes, true, 0, 3);
        ExpectSame(pieces, reference);
        ExpectSame(Parse(bytes, true, window, 4), reference);
        if (HasFailure()) return;
        if (encoding == PlyEncoding::Ascii && seed % 4 == 2) listsOnThreads += pieces.onThreads;
      }
    }
  }
  EXPECT_GT(listsOnThreads, 100);
}

// Binary vertices and faces whose lists the document keeps as its own
// columns (beside the scene's index lists) read on threads as on one, bit
// for bit, whatever the lists' count and item types, with a count below
// zero, and in a file cut inside a list.
TEST_F(Parses, OwnListsOnThreadsReadAsOnOne) {
  const struct ListCase {
    const char* count;
    const char* item;
    const char* indices;  // the faces' index list: int items are the scene's, others the document's too
  } cases[] = {
      {"uchar", "float", "int"},   {"ushort", "short", "int"}, {"int", "double", "uint"},
      {"char", "uchar", "ushort"}, {"uint", "int", "uchar"},   {"short", "char", "short"},
  };
  enum class Cut { None, NegativeCount, InsideAList };
  constexpr std::int32_t kVertices = 700, kFaces = 900;
  for (PlyEncoding encoding : {PlyEncoding::BigEndian, PlyEncoding::LittleEndian}) {
    for (const ListCase& c : cases) {
      for (Cut cut : {Cut::None, Cut::NegativeCount, Cut::InsideAList}) {
        const bool signedCount = c.count[0] != 'u';
        if (cut == Cut::NegativeCount && !signedCount) continue;
        PlyWriter out(encoding);
        out.Declare("element vertex " + std::to_string(kVertices));
        for (const char* axis : {"x", "y", "z"}) out.Declare(std::string("property float ") + axis);
        out.Declare("property double quality");
        out.Declare(std::string("property list ") + c.count + " " + c.item + " weights");
        out.Declare("element face " + std::to_string(kFaces));
        out.Declare("property uchar flags");
        out.Declare(std::string("property list uchar ") + c.indices + " vertex_indices");
        // Faces of one count: framed runs where there is no other list.
        const bool framed = std::string(c.item) == "char";
        if (!framed) out.Declare(std::string("property list ") + c.count + " " + c.item + " texcoord");
        out.Declare("element edge 3");
        out.Declare("property int vertex1");
        out.Declare("property int vertex2");
        std::size_t cutAt = 0;
        for (std::int32_t v = 0; v < kVertices; ++v) {
          out.Put("float", v * 0.5).Put("float", -v).Put("float", v % 7).Put("double", v / 3.0);
          const std::int32_t n = cut == Cut::NegativeCount && v == 400 ? -2 : v % 5;
          out.Put(c.count, n);
          for (std::int32_t k = 0; k < n; ++k) out.Put(c.item, (v * 3 + k) % 100 - 20);
          out.EndLine();
        }
        for (std::int32_t f = 0; f < kFaces; ++f) {
          out.Put("uchar", f % 3).Put("uchar", 4);
          for (std::int32_t k = 0; k < 4; ++k) out.Put(c.indices, (f + k) % 100);
          if (!framed) {
            const std::int32_t n = cut == Cut::NegativeCount && f == 600 ? -1 : (f % 4) * 2;
            out.Put(c.count, n);
            for (std::int32_t k = 0; k < n; ++k) {
              if (cut == Cut::InsideAList && f == 701 && k == 1) cutAt = out.Body().size() + 1;
              out.Put(c.item, (f + k) % 50);
            }
          } else if (cut == Cut::InsideAList && f == 700) {
            cutAt = out.Body().size() - 3;
          }
          out.EndLine();
        }
        for (std::int32_t e = 0; e < 3; ++e) out.Put("int", e).Put("int", e + 1).EndLine();
        std::string bytes = out.Bytes();
        if (cut == Cut::InsideAList) {
          ASSERT_GT(cutAt, 0u);
          bytes.resize(out.Header().size() + cutAt);
        }
        const char* const cutNames[] = {"whole", "a negative count", "cut inside a list"};
        SCOPED_TRACE(std::string(EncodingName(encoding)) + ", list " + c.count + " " + c.item + ", indices " +
                     c.indices + ", " + cutNames[int(cut)]);
        WriteFile(bytes);
        const Outcome reference = Parse(bytes, false, 0);
        ASSERT_FALSE(reference.document.empty());
        const Outcome pieces = Parse(bytes, true, 0, 4);
        ExpectSame(pieces, reference);
        const Outcome windowed = Parse(bytes, true, 4096, 5);
        ExpectSame(windowed, reference);
        ExpectSame(Parse(bytes, true, 100, 3), reference);
        if (HasFailure()) return;
        // The vertices and the faces before the cut went to the threads.
        EXPECT_GT(pieces.onThreads, kVertices + 600);
        EXPECT_GT(windowed.onThreads, kVertices + 600);
      }
    }
  }
}

}  // namespace
