// Benchmark models - the torus grids written as PLY in each encoding, and the cache that keeps them.
#include "ModelGenerator.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace {

// Written into every cache record: raise it whenever the files' contents change,
// so that copies written by an older generator are rewritten.
constexpr int kGeneratorVersion = 3;

// Lengths of the torus in model units. PointAt builds points from them and WriteTorus takes its
// colour ranges from them, so a change alters the files' contents and calls for a higher
// kGeneratorVersion. The tube centre runs at radius 1, and x and y stay within 1 + 0.35 = 1.35 of
// zero, z within 0.35.
constexpr double kPi = 3.14159265358979323846;
constexpr double kMajorRadius = 1.0;
constexpr double kMinorRadius = 0.35;

// Buffered writer of header text and body values in one encoding. ASCII
// writes one instance per line with single spaces between numbers, floats in
// their shortest round-trip form, as exporters do.
class PlyWriter {
public:
  // The buffer is allocated in the initializer list, before the file is opened, so a failed
  // allocation leaves no open file behind. A file that cannot be opened throws here, and the
  // destructor then does not run.
  PlyWriter(const std::string& path, ModelEncoding encoding)
      : path(path), encoding(encoding), buffer(new char[kBufferSize]) {
    file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    // The first byte of a 16-bit 1 is 1 on a little-endian host and 0 on a big-endian one.
    // Comparing the two truths gives the swap: big-endian output on a little-endian host is true
    // == true, so bytes are reversed, while little-endian output there is false == true, so they
    // are copied as they are. ASCII output does not look at the flag.
    const std::uint16_t probe = 1;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    swapBytes = (encoding == ENCODING_BIG_ENDIAN) == (first == 1);
  }
  // Reached with an open file when a writer throws before Close. It closes the handle but neither
  // flushes the buffer nor reports errors, so a file that is to be kept has to go through Close.
  ~PlyWriter() {
    if (file) std::fclose(file);
  }
  PlyWriter(const PlyWriter&) = delete;
  PlyWriter& operator=(const PlyWriter&) = delete;

  // Flushes first so that values already buffered stay ahead of the text, which goes to the file
  // directly and may be longer than the buffer. lineStart is left alone, so text has to end with a
  // newline when ASCII values follow it.
  void Text(const std::string& text) {
    Flush();
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) Fail();
  }

  // These wrappers fix the type that reaches the Value template, and with it the number of bytes
  // in binary output. They must be called in the order of the header's properties, as nothing here
  // checks the body against the header.
  void Float(float value) { Value(value); }
  void Double(double value) { Value(value); }
  void Int(std::int32_t value) { Value(value); }
  void UChar(std::uint8_t value) { Value(value); }

  // Ends one element instance. Binary PLY has no separators, so the call does nothing there and
  // the writers can make it for all encodings. Setting lineStart keeps the next number from
  // getting a leading space.
  void EndInstance() {
    if (encoding != ENCODING_ASCII) return;
    Room();
    buffer[used++] = '\n';
    lineStart = true;
  }

  // file is cleared before the status is examined, so that the destructor does not close it a
  // second time when Fail throws. fclose may be the first call to report a full disk, which is why
  // its result counts.
  void Close() {
    Flush();
    const int status = std::fclose(file);
    file = nullptr;
    if (status != 0) Fail();
  }

private:
  static constexpr std::size_t kBufferSize = 1 << 20;
  static constexpr std::size_t kLongestValue = 64;  // a separator and the longest to_chars form, with room

  template <typename T>
  void Value(T value) {
    // Makes room once for the separator and the number together. That is what lets the code below
    // write without checking for space or looking at the error code of to_chars.
    Room();
    if (encoding == ENCODING_ASCII) {
      if (!lineStart) buffer[used++] = ' ';
      lineStart = false;
      char* end = buffer.get() + kBufferSize;
      // A uchar is a number in ASCII, not a character.
      std::to_chars_result written;
      if constexpr (std::is_same_v<T, std::uint8_t>) {
        written = std::to_chars(buffer.get() + used, end, unsigned(value));
      } else {
        written = std::to_chars(buffer.get() + used, end, value);
      }
      used = std::size_t(written.ptr - buffer.get());
    } else {
      unsigned char bytes[sizeof(T)];
      // Goes through a byte array because the buffer position need not be aligned for T: a uchar
      // followed by an int puts the int at an odd offset.
      std::memcpy(bytes, &value, sizeof(T));
      if (swapBytes) std::reverse(bytes, bytes + sizeof(T));
      std::memcpy(buffer.get() + used, bytes, sizeof(T));
      used += sizeof(T);
    }
  }

  // Flushes early rather than splitting a value: once fewer than 64 of the 1,048,576 bytes are
  // free, the buffer is written out and filling starts again at 0. A single write after this call
  // must therefore stay within kLongestValue.
  void Room() {
    if (used + kLongestValue > kBufferSize) Flush();
  }

  // An empty buffer is a no-op, so Text and Close can call this freely. used is reset only after a
  // complete write, since Fail throws.
  void Flush() {
    if (used > 0 && std::fwrite(buffer.get(), 1, used, file) != used) Fail();
    used = 0;
  }

  [[noreturn]] void Fail() { throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno)); }

  std::string path;
  ModelEncoding encoding;
  std::FILE* file = nullptr;
  std::unique_ptr<char[]> buffer;
  std::size_t used = 0;
  bool lineStart = true;
  bool swapBytes = false;
};

// The word the PLY format line requires. Describe also puts it into the cache record, so a
// different spelling here makes existing copies count as outdated. EncodingLabel has the shorter
// names used in file names.
const char* FormatName(ModelEncoding encoding) {
  switch (encoding) {
    case ENCODING_ASCII:
      return "ascii";
    case ENCODING_LITTLE_ENDIAN:
      return "binary_little_endian";
    case ENCODING_BIG_ENDIAN:
      return "binary_big_endian";
  }
  return "";
}

// A grid of exactly target vertices when target has a divisor near its
// square root (as round counts do); otherwise the nearest near-square grid.
void ChooseGrid(std::int64_t target, std::int32_t& rings, std::int32_t& segments) {
  // Starts at the square root and walks down to a quarter of it, but not below 3, the fewest rings
  // or segments that still enclose something. For 1,000,000 the root 1000 divides at once and
  // gives 1000 x 1000. For 1000 the root is 31, and 25 is the first divisor found, giving 40 rings
  // x 25 segments.
  const std::int64_t root = std::max<std::int64_t>(3, std::int64_t(std::sqrt(double(target))));
  for (std::int64_t divisor = root; divisor * 4 >= root && divisor >= 3; --divisor) {
    if (target % divisor == 0) {
      segments = std::int32_t(divisor);
      rings = std::int32_t(target / divisor);
      return;
    }
  }
  // No divisor in range, so the vertex count moves off the target: 10 has root 3, which does not
  // divide it, and becomes 3 x 3 = 9 vertices. Callers must take the count from rings x segments,
  // as ShapeModel does, and not from the target.
  segments = std::int32_t(root);
  rings = std::int32_t(std::max<std::int64_t>(3, std::llround(double(target) / double(root))));
}

struct TorusPoint {
  float position[3];
  float normal[3];
};

// u is the angle around the main circle and v the angle around the tube. Both divide by the full
// count, so the last ring or segment stops one step short of the first, and no vertex is written
// twice at the seam; Index closes the surface instead. The normal has length 1 before rounding,
// because it is the direction from the tube's centre line to the point.
TorusPoint PointAt(const ModelShape& shape, std::int32_t ring, std::int32_t segment) {
  const double u = 2 * kPi * ring / shape.rings;
  const double v = 2 * kPi * segment / shape.segments;
  const double cu = std::cos(u), su = std::sin(u), cv = std::cos(v), sv = std::sin(v);
  const double distance = kMajorRadius + kMinorRadius * cv;
  return {{float(distance * cu), float(distance * su), float(kMinorRadius * sv)},
          {float(cv * cu), float(cv * su), float(sv)}};
}

// Maps low to 0 and high to 255, rounding to nearest: 0 in the range -1.35 to 1.35 is 0.5, then
// 127.5, then 128. The clamp covers positions that float rounding has pushed slightly past an end.
// high must be greater than low.
std::uint8_t Channel(double value, double low, double high) {
  return std::uint8_t(std::lround(255 * std::clamp((value - low) / (high - low), 0.0, 1.0)));
}

// The vertex number in the order in which the writers emit vertices, ring by ring with segments
// running fastest. Changing either this or those loops alone would connect the wrong points. The
// remainders wrap past the last ring and segment: in a grid of 5 rings x 4 segments, (4, 3) is 19,
// (5, 3) is 3 and (4, 4) is 16.
std::int32_t Index(const ModelShape& shape, std::int32_t ring, std::int32_t segment) {
  return (ring % shape.rings) * shape.segments + segment % shape.segments;
}

// The grid cell at (ring, segment), counter-clockwise seen from outside.
void Cell(const ModelShape& shape, std::int32_t ring, std::int32_t segment, std::int32_t corners[4]) {
  // Corners 0, 1, 2, 3 go around the cell, so 0-1-2 and 0-2-3 are its two triangles with the same
  // orientation. The last cell of a 5 x 4 grid, at (4, 3), gets 19, 3, 0, 16, which closes the
  // torus in both directions.
  corners[0] = Index(shape, ring, segment);
  corners[1] = Index(shape, ring + 1, segment);
  corners[2] = Index(shape, ring + 1, segment + 1);
  corners[3] = Index(shape, ring, segment + 1);
}

// Begins the header only. The caller appends its elements and the closing end_header line, in the
// order in which it will write the body.
std::string Header(const ModelShape& shape, ModelEncoding encoding) {
  std::string text = "ply\nformat " + std::string(FormatName(encoding)) + " 1.0\n";
  text += "comment ply_bench model " + std::string(ModelName(shape.kind)) + ", " +
          std::to_string(shape.rings) + " rings x " + std::to_string(shape.segments) + " segments\n";
  return text;
}

// Two triangles per grid cell; the vertices' normals and colours unless
// the model is the positions-only torus_xyz.
void WriteTorus(PlyWriter& out, const ModelShape& shape, ModelEncoding encoding) {
  // Decides both the header lines and the values per vertex, so the two tests of it have to agree.
  // The tiny model comes through here as well and gets positions only.
  const bool attributes = shape.kind == MODEL_TORUS;
  std::string header = Header(shape, encoding);
  header += "element vertex " + std::to_string(shape.vertices) + "\n";
  header += "property float x\nproperty float y\nproperty float z\n";
  if (attributes) {
    header += "property float nx\nproperty float ny\nproperty float nz\n";
    header += "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n";
  }
  header += "element face " + std::to_string(shape.faces) + "\n";
  header += "property list uchar int vertex_indices\nend_header\n";
  out.Text(header);

  const double outer = kMajorRadius + kMinorRadius;
  for (std::int32_t ring = 0; ring < shape.rings; ++ring) {
    for (std::int32_t segment = 0; segment < shape.segments; ++segment) {
      const TorusPoint point = PointAt(shape, ring, segment);
      for (float value : point.position) out.Float(value);
      if (attributes) {
        for (float value : point.normal) out.Float(value);
        // Colours follow the position, x and y over the torus's outer radius and z over the
        // tube's, so they vary smoothly and are the same on each run. Alpha is constant.
        out.UChar(Channel(point.position[0], -outer, outer));
        out.UChar(Channel(point.position[1], -outer, outer));
        out.UChar(Channel(point.position[2], -kMinorRadius, kMinorRadius));
        out.UChar(255);
      }
      out.EndInstance();
    }
  }
  for (std::int32_t ring = 0; ring < shape.rings; ++ring) {
    for (std::int32_t segment = 0; segment < shape.segments; ++segment) {
      std::int32_t c[4];
      Cell(shape, ring, segment, c);
      // The leading 3 is the list length that the header declares as uchar. Both triangles share
      // the diagonal from c[0] to c[2], which gives the 2 x rings x segments faces that ShapeModel
      // counts.
      out.UChar(3), out.Int(c[0]), out.Int(c[1]), out.Int(c[2]), out.EndInstance();
      out.UChar(3), out.Int(c[0]), out.Int(c[2]), out.Int(c[3]), out.EndInstance();
    }
  }
}

// Positions only, and one four-corner face per grid cell, so there are as many faces as vertices.
// The quads reach the file unsplit, with a list length of 4.
void WriteQuads(PlyWriter& out, const ModelShape& shape, ModelEncoding encoding) {
  std::string header = Header(shape, encoding);
  header += "element vertex " + std::to_string(shape.vertices) + "\n";
  header += "property float x\nproperty float y\nproperty float z\n";
  header += "element face " + std::to_string(shape.faces) + "\n";
  header += "property list uchar int vertex_indices\nend_header\n";
  out.Text(header);

  for (std::int32_t ring = 0; ring < shape.rings; ++ring) {
    for (std::int32_t segment = 0; segment < shape.segments; ++segment) {
      for (float value : PointAt(shape, ring, segment).position) out.Float(value);
      out.EndInstance();
    }
  }
  for (std::int32_t ring = 0; ring < shape.rings; ++ring) {
    for (std::int32_t segment = 0; segment < shape.segments; ++segment) {
      std::int32_t c[4];
      Cell(shape, ring, segment, c);
      out.UChar(4);
      for (std::int32_t corner : c) out.Int(corner);
      out.EndInstance();
    }
  }
}

// A float as a six-significant-digit decimal gives it ("%g"), as the
// scanners that wrote the Stanford models printed their values.
float SixDigits(double value) {
  // The detour through text yields the float nearest to the short decimal: 0.0123456789 becomes
  // 0.0123457. The shortest round-trip form in ASCII output then has at most six significant
  // digits, and the binary files carry the same float.
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return std::strtof(text, nullptr);
}

// The Stanford bunny's layout: its header (the format line aside), five
// floats a vertex of six significant digits, x y z near the bunny's bounds,
// a confidence and an intensity, then triangles over a grid of the
// vertices, the grid's last cells left out, as the bunny has holes.
void WriteBunny(PlyWriter& out, const ModelShape& shape, ModelEncoding encoding) {
  // Builds the opening lines itself because Header would add the comment with rings and segments.
  std::string header = "ply\nformat " + std::string(FormatName(encoding)) + " 1.0\n";
  header += "comment ply_bench model bunny: laid out as the Stanford bunny's zipper output\n";
  header += "element vertex " + std::to_string(shape.vertices) + "\n";
  header += "property float x\nproperty float y\nproperty float z\n";
  header += "property float confidence\nproperty float intensity\n";
  header += "element face " + std::to_string(shape.faces) + "\n";
  header += "property list uchar int vertex_indices\nend_header\n";
  out.Text(header);

  // The bunny's box is about 0.156 x 0.154 x 0.121, its centre near (-0.017, 0.110, -0.002).
  constexpr double kSize = 0.06;
  for (std::int32_t ring = 0; ring < shape.rings; ++ring) {
    for (std::int32_t segment = 0; segment < shape.segments; ++segment) {
      const TorusPoint point = PointAt(shape, ring, segment);
      // Scales the torus and moves it to the bunny's centre: x reaches 1.35 x 0.06 = 0.081 to
      // either side of -0.0168. The rounding comes after the shift, so the digits are those of the
      // final coordinate.
      out.Float(SixDigits(-0.0168 + kSize * point.position[0]));
      out.Float(SixDigits(0.1100 + kSize * point.position[1]));
      out.Float(SixDigits(-0.0015 + kSize * 1.5 * point.position[2]));
      // The unsigned product wraps modulo 2^32, which scatters neighbouring indices while staying
      // repeatable. Its top 24 bits divided by 2^24 give a value from 0 up to just below 1, so the
      // confidence runs from 0.3 to about 1: index 0 gives 0.3 and index 1 about 0.73.
      const std::uint32_t hash = std::uint32_t(Index(shape, ring, segment)) * 2654435761u;
      out.Float(SixDigits(0.3 + 0.7 * double(hash >> 8) / double(1u << 24)));
      out.Float(0.5f);
      out.EndInstance();
    }
  }
  // Counts triangles, not cells, because the face count is odd. Of the 2 x 35,947 = 71,894
  // triangles the grid could give, 69,451 are written: both from 34,725 cells and one from the
  // next. The break leaves the inner loop, and the outer condition then ends the other. The total
  // must equal the count in the header.
  std::int64_t written = 0;
  for (std::int32_t ring = 0; ring < shape.rings && written < shape.faces; ++ring) {
    for (std::int32_t segment = 0; segment < shape.segments && written < shape.faces; ++segment) {
      std::int32_t c[4];
      Cell(shape, ring, segment, c);
      out.UChar(3), out.Int(c[0]), out.Int(c[1]), out.Int(c[2]), out.EndInstance();
      if (++written == shape.faces) break;
      out.UChar(3), out.Int(c[0]), out.Int(c[2]), out.Int(c[3]), out.EndInstance();
      ++written;
    }
  }
}

// Everything a reader that wants positions and faces must step over: an
// element before the vertices, a double and a list of varying length in each
// vertex, a scalar before and a list after the indices of each face, and an
// element after the faces.
void WriteMixed(PlyWriter& out, const ModelShape& shape, ModelEncoding encoding) {
  // The body below has to follow this element and property order exactly: materials, vertices,
  // faces, edges. A binary reader finds each element only by having consumed the one before it.
  std::string header = Header(shape, encoding);
  header += "element material " + std::to_string(shape.materials) + "\n";
  header +=
      "property uchar ambient_red\nproperty uchar ambient_green\nproperty uchar ambient_blue\n"
      "property float ambient_coeff\n"
      "property uchar diffuse_red\nproperty uchar diffuse_green\nproperty uchar diffuse_blue\n"
      "property float diffuse_coeff\nproperty float shininess\n";
  header += "element vertex " + std::to_string(shape.vertices) + "\n";
  header += "property float x\nproperty float y\nproperty float z\n";
  header += "property double quality\nproperty list uchar float weights\n";
  header += "element face " + std::to_string(shape.faces) + "\n";
  header +=
      "property uchar flags\nproperty list uchar int vertex_indices\nproperty list uchar float texcoord\n";
  header += "element edge " + std::to_string(shape.edges) + "\n";
  header += "property int vertex1\nproperty int vertex2\nend_header\n";
  out.Text(header);

  for (std::int32_t m = 0; m < shape.materials; ++m) {
    // The byte formulas stay within 0 to 255 for the four materials ShapeModel asks for: with m =
    // 3 they give 190, 80, 190 and 100. From m = 5 on, 40 + 50 * m would pass 255 and wrap. The
    // floats are multiples of 1/8 and exact.
    out.UChar(std::uint8_t(40 + 50 * m)), out.UChar(std::uint8_t(200 - 40 * m)), out.UChar(90);
    out.Float(0.25f * float(m + 1));
    out.UChar(std::uint8_t(10 + 60 * m)), out.UChar(128), out.UChar(std::uint8_t(250 - 50 * m));
    out.Float(1.0f - 0.125f * float(m));
    out.Float(8.0f * float(m + 1));
    out.EndInstance();
  }
  for (std::int32_t ring = 0; ring < shape.rings; ++ring) {
    for (std::int32_t segment = 0; segment < shape.segments; ++segment) {
      for (float value : PointAt(shape, ring, segment).position) out.Float(value);
      out.Double(std::cos(2 * kPi * segment / shape.segments) * (1.0 + double(ring) / shape.rings));
      // List lengths cycle through 0, 1, 2, 3, so vertices differ in size and an empty list occurs
      // too. A reader cannot jump over the vertices with one fixed stride. Three weights are 0.25,
      // 0.5 and 0.75.
      const std::int32_t weights = Index(shape, ring, segment) % 4;
      out.UChar(std::uint8_t(weights));
      for (std::int32_t w = 0; w < weights; ++w) out.Float(float(w + 1) / float(weights + 1));
      out.EndInstance();
    }
  }
  for (std::int32_t ring = 0; ring < shape.rings; ++ring) {
    for (std::int32_t segment = 0; segment < shape.segments; ++segment) {
      std::int32_t c[4];
      Cell(shape, ring, segment, c);
      // A scalar ahead of the index list, with values 0 to 2, so the list does not start at the
      // first byte of the face.
      out.UChar(std::uint8_t(Index(shape, ring, segment) % 3));
      out.UChar(4);
      for (std::int32_t corner : c) out.Int(corner);
      // Texture coordinates belong to the face's corners, not to vertices. At the seam u1 or v1
      // therefore reaches 1 while the corner's index wraps to 0.
      const float u0 = float(ring) / float(shape.rings), u1 = float(ring + 1) / float(shape.rings);
      const float v0 = float(segment) / float(shape.segments),
                  v1 = float(segment + 1) / float(shape.segments);
      // Two coordinates for each of the four corners, in the corner order that Cell gives.
      out.UChar(8);
      for (float value : {u0, v0, u1, v0, u1, v1, u0, v1}) out.Float(value);
      out.EndInstance();
    }
  }
  // One edge per vertex, along the tube.
  for (std::int32_t ring = 0; ring < shape.rings; ++ring) {
    for (std::int32_t segment = 0; segment < shape.segments; ++segment) {
      // Index wraps the second end, so the last segment joins back to the first and each ring
      // forms a closed loop. That makes rings x segments edges, the number ShapeModel stores in
      // edges.
      out.Int(Index(shape, ring, segment)), out.Int(Index(shape, ring, segment + 1));
      out.EndInstance();
    }
  }
}

// A 3-D Gaussian-splatting file as its trainers write it: per splat the
// position, a normal, the colour's spherical harmonics (3 + 45), opacity,
// three scales and a rotation quaternion, all float, no faces.
void WriteSplats(PlyWriter& out, const ModelShape& shape, ModelEncoding encoding) {
  std::string header = Header(shape, encoding);
  header += "element vertex " + std::to_string(shape.vertices) + "\n";
  header += "property float x\nproperty float y\nproperty float z\n";
  header += "property float nx\nproperty float ny\nproperty float nz\n";
  // These loops and the ones in the body must keep the same counts: 3 + 3 + 3 + 45 + 1 + 3 + 4 =
  // 62 floats, or 248 bytes per splat in binary.
  for (int i = 0; i < 3; ++i) header += "property float f_dc_" + std::to_string(i) + "\n";
  for (int i = 0; i < 45; ++i) header += "property float f_rest_" + std::to_string(i) + "\n";
  header += "property float opacity\n";
  for (int i = 0; i < 3; ++i) header += "property float scale_" + std::to_string(i) + "\n";
  for (int i = 0; i < 4; ++i) header += "property float rot_" + std::to_string(i) + "\n";
  header += "end_header\n";
  out.Text(header);
  for (std::int32_t ring = 0; ring < shape.rings; ++ring) {
    for (std::int32_t segment = 0; segment < shape.segments; ++segment) {
      const TorusPoint point = PointAt(shape, ring, segment);
      for (float value : point.position) out.Float(value);
      for (int i = 0; i < 3; ++i) out.Float(0);
      // A repeatable value from 0 to 1020/1021 that starts over after 1021 vertices. The other
      // properties derive from it, so the opacity field runs from -4 to just under 4 and the later
      // harmonics stay within 0.03 of zero.
      const float seed = float(Index(shape, ring, segment) % 1021) / 1021.0f;
      for (int i = 0; i < 3; ++i) out.Float(point.normal[i] * 1.7f);
      for (int i = 0; i < 45; ++i) out.Float(seed * float(i % 7 - 3) * 0.01f);
      out.Float(seed * 8 - 4);
      for (int i = 0; i < 3; ++i) out.Float(-4.5f + seed * float(i + 1));
      out.Float(0.9f), out.Float(seed * 0.3f), out.Float(-0.2f), out.Float(0.1f);
      out.EndInstance();
    }
  }
}

// A scan with normals: the torus's vertices, float x y z nx ny nz, no faces.
void WritePoints(PlyWriter& out, const ModelShape& shape, ModelEncoding encoding) {
  std::string header = Header(shape, encoding);
  header += "element vertex " + std::to_string(shape.vertices) + "\n";
  header += "property float x\nproperty float y\nproperty float z\n";
  header += "property float nx\nproperty float ny\nproperty float nz\n";
  header += "end_header\n";
  out.Text(header);
  for (std::int32_t ring = 0; ring < shape.rings; ++ring) {
    for (std::int32_t segment = 0; segment < shape.segments; ++segment) {
      const TorusPoint point = PointAt(shape, ring, segment);
      for (float value : point.position) out.Float(value);
      for (float value : point.normal) out.Float(value);
      out.EndInstance();
    }
  }
}

// The parameters a cached file must have been written from.
std::string Describe(const ModelShape& shape, ModelEncoding encoding) {
  // Faces, edges and materials are left out, as ShapeModel derives them from the kind and the
  // grid. A change to those rules does not show in this text, so it needs a new kGeneratorVersion
  // to replace cached files.
  return "generator " + std::to_string(kGeneratorVersion) + " model " + ModelName(shape.kind) + " format " +
         FormatName(encoding) + " rings " + std::to_string(shape.rings) + " segments " +
         std::to_string(shape.segments);
}

// Returns an empty string when the record cannot be opened, which cannot equal the expected text,
// so a missing record leads to regeneration. At most 511 bytes are read; a longer record would be
// cut and fail to match.
std::string ReadRecord(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return "";
  char text[512];
  const std::size_t length = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  return std::string(text, length);
}

}  // namespace

// The name is part of the file name, the cache record and the PLY comment, and ply_bench compares
// its --models values with it. Renaming a model leaves its old cached files unused in the
// directory.
const char* ModelName(ModelKind kind) {
  switch (kind) {
    case MODEL_TORUS:
      return "torus";
    case MODEL_TORUS_XYZ:
      return "torus_xyz";
    case MODEL_QUADS:
      return "quads";
    case MODEL_MIXED:
      return "mixed";
    case MODEL_BUNNY:
      return "bunny";
    case MODEL_TINY:
      return "tiny";
    case MODEL_SPLATS:
      return "splats";
    case MODEL_POINTS:
      return "points";
  }
  return "";
}

const char* EncodingLabel(ModelEncoding encoding) {
  switch (encoding) {
    case ENCODING_ASCII:
      return "ascii";
    case ENCODING_LITTLE_ENDIAN:
      return "binary_le";
    case ENCODING_BIG_ENDIAN:
      return "binary_be";
  }
  return "";
}

// Also true for splats and points, which have no faces at all. Callers for whom that matters have
// to test for them separately, as ShapeModel does with cloud.
bool IsTriangleModel(ModelKind kind) { return kind != MODEL_QUADS && kind != MODEL_MIXED; }

ModelShape ShapeModel(ModelKind kind, double scale) {
  ModelShape shape;
  shape.kind = kind;
  if (kind == MODEL_BUNNY || kind == MODEL_TINY) {
    // 35,947 = 103 x 349: the bunny's vertices are a grid of their own.
    shape.rings = kind == MODEL_BUNNY ? 103 : 5;
    // The tiny model is 5 rings x 4 segments: 20 vertices and 40 triangles. Both fixed models
    // return before the scale is used.
    shape.segments = kind == MODEL_BUNNY ? 349 : 4;
    shape.vertices = std::int64_t(shape.rings) * shape.segments;
    shape.faces = kind == MODEL_BUNNY ? 69451 : 2 * shape.vertices;
    return shape;
  }
  const bool cloud = kind == MODEL_SPLATS || kind == MODEL_POINTS;
  const double base = IsTriangleModel(kind) || cloud ? 1000000.0 : 250000.0;
  // The lower limit of 9 is the smallest grid, 3 x 3, so a scale near zero still gives a valid
  // torus. A scale of 0.0001 gives 100 vertices for the torus, as 10 x 10.
  const double target = std::max(9.0, std::round(base * scale));
  // Two triangles per vertex must still be indexable by int32.
  if (!(target < 1e9)) throw std::invalid_argument("scale too large for int32 vertex indices");
  ChooseGrid(std::int64_t(target), shape.rings, shape.segments);
  shape.vertices = std::int64_t(shape.rings) * shape.segments;
  // cloud is tested first because IsTriangleModel is true for the clouds too and would give them
  // faces.
  shape.faces = cloud ? 0 : IsTriangleModel(kind) ? 2 * shape.vertices : shape.vertices;
  if (kind == MODEL_MIXED) {
    shape.edges = shape.vertices;
    shape.materials = 4;
  }
  return shape;
}

ModelFile ProvideModel(const std::string& directory, const ModelShape& shape, ModelEncoding encoding) {
  ModelFile model;
  model.path = directory + "/" + ModelName(shape.kind) + "_" + EncodingLabel(encoding) + ".ply";
  const std::string recordPath = model.path + ".params";
  const std::string parameters = Describe(shape, encoding);

  // The record holds the parameters and the size written; a file that was
  // cut or rewritten by something else does not match it.
  std::error_code error;
  // The overload with an error code reports a missing file without throwing, and that case simply
  // falls through to generation.
  const std::uintmax_t size = std::filesystem::file_size(model.path, error);
  if (!error && ReadRecord(recordPath) == parameters + " bytes " + std::to_string(size) + "\n") {
    model.bytes = std::int64_t(size);
    return model;
  }

  std::filesystem::create_directories(directory, error);
  if (error) throw std::runtime_error("cannot create " + directory + ": " + error.message());
  // The old record goes before any writing starts. If the run stops between the rename and the new
  // record, the model stands without a record and is generated again next time.
  std::filesystem::remove(recordPath, error);
  const auto start = std::chrono::steady_clock::now();
  // Written aside and renamed, so that an interrupted run leaves no file
  // that looks complete.
  const std::string pendingPath = model.path + ".tmp";
  PlyWriter out(pendingPath, encoding);
  switch (shape.kind) {
    case MODEL_TORUS:
    case MODEL_TORUS_XYZ:
    case MODEL_TINY:
      WriteTorus(out, shape, encoding);
      break;
    case MODEL_BUNNY:
      WriteBunny(out, shape, encoding);
      break;
    case MODEL_QUADS:
      WriteQuads(out, shape, encoding);
      break;
    case MODEL_MIXED:
      WriteMixed(out, shape, encoding);
      break;
    case MODEL_SPLATS:
      WriteSplats(out, shape, encoding);
      break;
    case MODEL_POINTS:
      WritePoints(out, shape, encoding);
      break;
  }
  // Has to come before the rename and the size query: up to 1 MiB may still sit in the buffer, and
  // only Close reports a failed last write.
  out.Close();
  std::filesystem::rename(pendingPath, model.path, error);
  if (error) throw std::runtime_error("cannot rename " + pendingPath + ": " + error.message());
  model.bytes = std::int64_t(std::filesystem::file_size(model.path));
  model.generated = true;
  model.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // Written last, so a record exists only for a file that was completed and renamed. The line must
  // match the string compared at the top character for character, the newline included; otherwise
  // the cache would miss on each run.
  std::FILE* record = std::fopen(recordPath.c_str(), "w");
  if (!record) throw std::runtime_error("cannot write " + recordPath + ": " + std::strerror(errno));
  std::fprintf(record, "%s bytes %lld\n", parameters.c_str(), static_cast<long long>(model.bytes));
  if (std::fclose(record) != 0) throw std::runtime_error("cannot write " + recordPath);
  return model;
}
