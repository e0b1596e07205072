// ostrel - writes a scene object as a PLY file, in any of the three encodings.
#include "PlyWriter.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

#include "AttributeItem.h"
#include "ExportBuffer.h"
#include "pFace.h"

namespace {

// Room for any one value, in either encoding, with its separator.
constexpr std::size_t kValueRoom = kIntegerText + 1;
// Values put into the buffer under one Room call.
constexpr std::int32_t kValuesPerRoom = 256;

// The integer types written: colour components, corner counts, indices.
enum : std::int32_t {
  PLY_TYPE_UCHAR,
  PLY_TYPE_USHORT,
  PLY_TYPE_UINT,
  PLY_TYPE_INT,
};

const char* const kTypeWords[] = {"uchar", "ushort", "uint", "int"};

// Text values: each one followed by a space, the last space of an instance
// turned into its line feed.
struct AsciiValues {
  void Float(char*& at, float value) const {
    PutFloat(at, value);
    *at++ = ' ';
  }
  void Integer(char*& at, std::int64_t value, std::int32_t) const {
    PutInteger(at, value);
    *at++ = ' ';
  }
  void EndInstance(char*& at) const { at[-1] = '\n'; }
};

// Binary values at their type's width, in the file's byte order.
struct BinaryValues {
  bool swap;  // the file's byte order is not this machine's

  template <typename T>
  void Put(char*& at, T value) const {
    if (swap) {
      unsigned char bytes[sizeof value];
      std::memcpy(bytes, &value, sizeof value);
      std::reverse(bytes, bytes + sizeof value);
      std::memcpy(at, bytes, sizeof value);
    } else {
      std::memcpy(at, &value, sizeof value);
    }
    at += sizeof value;
  }
  void Float(char*& at, float value) const { Put(at, value); }
  // An integer of the PLY_TYPE_... `type`, which holds it.
  void Integer(char*& at, std::int64_t value, std::int32_t type) const {
    switch (type) {
      case PLY_TYPE_UCHAR:
        *at++ = char(std::uint8_t(value));
        break;
      case PLY_TYPE_USHORT:
        Put(at, std::uint16_t(value));
        break;
      default:  // uint, or an int's bits as they are
        Put(at, std::uint32_t(value));
        break;
    }
  }
  void EndInstance(char*&) const {}
};

// The integer a component read from an unsigned type of maximum `max` was
// scaled from (value * max, rounded), clamped to 0 .. max; NaN gives 0.
std::int64_t Unscaled(float value, std::uint32_t max) {
  const double scaled = double(value) * max;
  if (!(scaled > 0)) return 0;
  if (scaled >= max) return max;
  return std::int64_t(scaled + 0.5);
}

// How the object's vertex attributes are written.
struct VertexLayout {
  const pObject& object;
  bool alpha;
  // PLY_TYPE_UCHAR or PLY_TYPE_USHORT for integer colours; -1 for float.
  std::int32_t colourType;
  std::uint32_t colourMax;

  explicit VertexLayout(const pObject& o)
      : object(o),
        alpha(o.colours && o.colourAlpha),
        colourType(o.colourPrecision == CORVEL_COLOUR_8BIT    ? PLY_TYPE_UCHAR
                   : o.colourPrecision == CORVEL_COLOUR_16BIT ? PLY_TYPE_USHORT
                                                              : -1),
        colourMax(colourType == PLY_TYPE_UCHAR ? 0xFF : 0xFFFF) {}

  std::string Header() const {
    std::string text = "element vertex " + std::to_string(object.vertices->CountItems()) + "\n";
    auto properties = [&](const char* type, std::initializer_list<const char*> names) {
      for (const char* name : names) text += std::string("property ") + type + " " + name + "\n";
    };
    properties("float", {"x", "y", "z"});
    if (object.normals) properties("float", {"nx", "ny", "nz"});
    if (object.colours) {
      const char* type = colourType < 0 ? "float" : kTypeWords[colourType];
      properties(type, {"red", "green", "blue"});
      if (alpha) properties(type, {"alpha"});
    }
    if (object.texCoords) properties("float", {"texture_u", "texture_v"});
    return text;
  }

  template <typename Values>
  void PutColour(const Values& values, char*& at, float component) const {
    if (colourType < 0)
      values.Float(at, component);
    else
      values.Integer(at, Unscaled(component, colourMax), colourType);
  }

  template <typename Values>
  void Put(const Values& values, ExportBuffer& buffer) const {
    const CorvelArray<pPoint3>& points = *object.vertices;
    for (std::int32_t i = 0; i < points.CountItems(); ++i) {
      char* at = buffer.Room(12 * kValueRoom);
      values.Float(at, points[i].x);
      values.Float(at, points[i].y);
      values.Float(at, points[i].z);
      if (object.normals) {
        const pVector3 n = ItemOrDefault(*object.normals, i);
        values.Float(at, n.x);
        values.Float(at, n.y);
        values.Float(at, n.z);
      }
      if (object.colours) {
        const pColour c = ItemOrDefault(*object.colours, i);
        PutColour(values, at, c.red);
        PutColour(values, at, c.green);
        PutColour(values, at, c.blue);
        if (alpha) PutColour(values, at, c.alpha);
      }
      if (object.texCoords) {
        const pTexCoord t = ItemOrDefault(*object.texCoords, i);
        values.Float(at, t.u);
        values.Float(at, t.v);
      }
      values.EndInstance(at);
      buffer.Advance(at);
    }
  }
};

// The narrowest count type that holds every face's number of corners.
std::int32_t CountType(const pFaceList& faces) {
  std::int32_t most = 0;
  for (std::int32_t f = 0; f < faces.CountItems(); ++f) most = std::max(most, faces[f]->count);
  return most <= 0xFF ? PLY_TYPE_UCHAR : most <= 0xFFFF ? PLY_TYPE_USHORT : PLY_TYPE_UINT;
}

template <typename Values>
void PutFaces(const Values& values, const pFaceList& faces, std::int32_t countType, ExportBuffer& buffer) {
  for (std::int32_t f = 0; f < faces.CountItems(); ++f) {
    const pFace& face = *faces[f];
    char* at = buffer.Room(kValueRoom);
    values.Integer(at, face.count, countType);
    buffer.Advance(at);
    for (std::int32_t i = 0; i < face.count;) {
      const std::int32_t end = face.count - i > kValuesPerRoom ? i + kValuesPerRoom : face.count;
      at = buffer.Room(std::size_t(end - i) * kValueRoom);
      for (; i < end; ++i) values.Integer(at, face[i], PLY_TYPE_INT);
      buffer.Advance(at);
    }
    // Room(0) never hands the buffer over, so the instance's last byte is
    // still just behind `at`.
    at = buffer.Room(0);
    values.EndInstance(at);
  }
}

template <typename Values>
void PutBody(const Values& values, const VertexLayout& vertices, std::int32_t countType,
             ExportBuffer& buffer) {
  vertices.Put(values, buffer);
  PutFaces(values, vertices.object.faces, countType, buffer);
}

}  // namespace

const char* PlyFormatWord(PlyFormat format) {
  static const char* const words[] = {"ascii", "binary_little_endian", "binary_big_endian"};
  return words[format == PLY_FORMAT_ASCII || format == PLY_FORMAT_BINARY_BIG_ENDIAN ? format : 1];
}

bool WritePly(const pObject& object, PlyFormat format, std::FILE* out) {
  const VertexLayout vertices(object);
  const std::int32_t countType = CountType(object.faces);
  std::string header = std::string("ply\nformat ") + PlyFormatWord(format) + " 1.0\n" + vertices.Header();
  if (object.faces.CountItems() > 0)
    header += "element face " + std::to_string(object.faces.CountItems()) + "\nproperty list " +
              kTypeWords[countType] + " " + kTypeWords[PLY_TYPE_INT] + " vertex_indices\n";
  header += "end_header\n";

  ExportBuffer buffer(out);
  buffer.Text(header.c_str(), header.size());
  if (format == PLY_FORMAT_ASCII) {
    PutBody(AsciiValues(), vertices, countType, buffer);
  } else {
    const bool bigEndianFile = format == PLY_FORMAT_BINARY_BIG_ENDIAN;
    const bool bigEndianHost = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
    PutBody(BinaryValues{bigEndianFile != bigEndianHost}, vertices, countType, buffer);
  }
  return buffer.Finish();
}
