// ostrel - writes a scene object as Wavefront OBJ.
#include "ObjWriter.h"

#include <cstring>
#include <vector>

#include "AttributeItem.h"
#include "ExportBuffer.h"
#include "pFace.h"

namespace {

// Both the texture coordinate pass and the face pass ask this, so a face that gets no "f" line
// writes no "vt" lines either. One bad index refuses the whole face: with 3 vertices, (0, 1, 3)
// fails because 3 is past the last index, 2.
bool Writable(const pFace& face, std::int32_t vertexCount) {
  if (face.count <= 0) return false;
  for (std::int32_t i = 0; i < face.count; ++i)
    if (face[i] < 0 || face[i] >= vertexCount) return false;
  return true;
}

// One line per vertex: the tag, then the floats `Values` gives for item i.
template <std::size_t N, typename Values>
void PutLines(ExportBuffer& buffer, const char* tag, std::int32_t count, Values values) {
  for (std::int32_t i = 0; i < count; ++i) {
    float numbers[N];
    values(i, numbers);
    // The 4 covers the tag and the newline, so a tag may have at most three characters. Each
    // number takes a space and up to kFloatText: six numbers ask for 4 + 6 * 17 = 106 bytes.
    char* at = buffer.Room(4 + N * (kFloatText + 1));
    for (const char* c = tag; *c; ++c) *at++ = *c;
    for (float number : numbers) {
      *at++ = ' ';
      PutFloat(at, number);
    }
    *at++ = '\n';
    buffer.Advance(at);
  }
}

// The first of face f's texture coordinates in the extras, or -1 when it
// has none of its own: its list must hold exactly one pair per corner.
std::int64_t FaceTexStart(const ObjExtras& extras, std::int32_t f, std::int32_t corners) {
  // A face's list ends where the next one starts, so the offsets need an entry at f + 1 too.
  if (std::size_t(f) + 1 >= extras.faceTexOffsets.size()) return -1;
  const std::uint64_t first = extras.faceTexOffsets[std::size_t(f)];
  const std::uint64_t last = extras.faceTexOffsets[std::size_t(f) + 1];
  // The order is tested first because the unsigned difference would wrap. A triangle needs 6
  // floats: offsets 6 and 12 pass and give 6, an index of floats, not of pairs.
  if (last < first || last > extras.faceTexCoords.size() || last - first != 2 * std::uint64_t(corners)) return -1;
  return std::int64_t(first);
}

}  // namespace

bool WriteObj(const pObject& object, std::FILE* out, ObjCounts& counts) {
  return WriteObj(object, ObjExtras(), out, counts);
}

bool WriteObj(const pObject& object, const ObjExtras& extras, std::FILE* out, ObjCounts& counts) {
  counts = ObjCounts();
  ExportBuffer buffer(out);
  const CorvelArray<pPoint3>& points = *object.vertices;
  const std::int32_t vertexCount = points.CountItems();
  if (!extras.mtlFile.empty()) {
    buffer.Text("mtllib ");
    buffer.Text(extras.mtlFile.c_str(), extras.mtlFile.size());
    buffer.Text("\n");
  }
  buffer.Text("o ");
  buffer.Text(object.name.c_str(), object.name.size());
  buffer.Text("\n");

  if (const CorvelArray<pColour>* colours = object.colours) {
    PutLines<6>(buffer, "v", vertexCount, [&](std::int32_t i, float* v) {
      const pColour colour = ItemOrDefault(*colours, i);
      v[0] = points[i].x, v[1] = points[i].y, v[2] = points[i].z;
      v[3] = colour.red, v[4] = colour.green, v[5] = colour.blue;
    });
  } else {
    PutLines<3>(buffer, "v", vertexCount, [&](std::int32_t i, float* v) {
      v[0] = points[i].x, v[1] = points[i].y, v[2] = points[i].z;
    });
  }
  // Here, as for the normals, vertex i gets line i + 1 of its list, which lets the face loop use
  // one number for all three.
  if (const CorvelArray<pTexCoord>* texCoords = object.texCoords) {
    PutLines<2>(buffer, "vt", vertexCount, [&](std::int32_t i, float* v) {
      const pTexCoord t = ItemOrDefault(*texCoords, i);
      v[0] = t.u, v[1] = t.v;
    });
  }
  // Texture coordinates per corner, where the vertices have none: face f's
  // are numbered from faceTex[f] + 1 on, 0 for a face without its own.
  std::vector<std::int64_t> faceTex;
  const bool perFace = !object.texCoords && !extras.faceTexOffsets.empty();
  if (perFace) {
    // The mark is -1 because 0 is a real base, that of the first face with coordinates.
    faceTex.assign(std::size_t(object.faces.CountItems()), -1);
    // Counts pairs, not floats: two textured triangles get the bases 0 and 3, and their corners
    // refer to 1 to 3 and 4 to 6.
    std::int64_t written = 0;
    for (std::int32_t f = 0; f < object.faces.CountItems(); ++f) {
      const pFace& face = *object.faces[f];
      const std::int64_t first = Writable(face, vertexCount) ? FaceTexStart(extras, f, face.count) : -1;
      if (first < 0) continue;
      faceTex[std::size_t(f)] = written;
      written += face.count;
      PutLines<2>(buffer, "vt", face.count, [&](std::int32_t i, float* v) {
        v[0] = extras.faceTexCoords[std::size_t(first + 2 * i)];
        v[1] = extras.faceTexCoords[std::size_t(first + 2 * i + 1)];
      });
    }
  }
  if (const CorvelArray<pVector3>* normals = object.normals) {
    PutLines<3>(buffer, "vn", vertexCount, [&](std::int32_t i, float* v) {
      const pVector3 n = ItemOrDefault(*normals, i);
      v[0] = n.x, v[1] = n.y, v[2] = n.z;
    });
  }
  counts.vertices = vertexCount;
  // Has to come before the faces, as a material applies to the elements after it.
  if (!extras.mtlFile.empty()) buffer.Text("usemtl texture\n");

  // What follows each vertex number: "/n" for its texture coordinate, then
  // "/n" for its normal, with an empty texture slot ("//n") when it has none.
  const bool normal = object.normals;
  for (std::int32_t f = 0; f < object.faces.CountItems(); ++f) {
    const pFace& face = *object.faces[f];
    if (!Writable(face, vertexCount)) {
      ++counts.skipped;
      continue;
    }
    const std::int64_t texBase = perFace ? faceTex[std::size_t(f)] : -1;
    const bool textured = object.texCoords || texBase >= 0;
    // 1 gives "f 1", 2 gives "f 1/1", and 3 gives "f 1/1/1" or "f 1//1": a normal always brings
    // the texture slot with it.
    const int references = 1 + (textured || normal) + normal;
    char* at = buffer.Room(1);
    *at++ = 'f';
    buffer.Advance(at);
    for (std::int32_t i = 0; i < face.count; ++i) {
      // Room is asked for per corner, not per face, so a line may outgrow the buffer.
      at = buffer.Room(2 + 3 * kIntegerText);
      *at++ = ' ';
      char* number = at;
      // OBJ counts from 1. Widening before the addition keeps the largest index from overflowing.
      PutInteger(at, std::int64_t(face[i]) + 1);
      const std::size_t digits = std::size_t(at - number);
      for (int r = 1; r < references; ++r) {
        *at++ = '/';
        if (r == 1 && !textured) continue;
        if (r == 1 && texBase >= 0) {
          PutInteger(at, texBase + i + 1);
          continue;
        }
        // The same number serves here, so its digits are copied rather than formatted again.
        std::memcpy(at, number, digits);
        at += digits;
      }
      buffer.Advance(at);
    }
    at = buffer.Room(1);
    *at++ = '\n';
    buffer.Advance(at);
    ++counts.faces;
  }
  // Write errors are not looked at along the way; the stream remembers them until this call.
  return buffer.Finish();
}
