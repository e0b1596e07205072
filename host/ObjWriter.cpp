// ostrel - writes a scene object as Wavefront OBJ.
#include "ObjWriter.h"

#include <cstring>

#include "AttributeItem.h"
#include "ExportBuffer.h"
#include "pFace.h"

namespace {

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

}  // namespace

bool WriteObj(const pObject& object, std::FILE* out, ObjCounts& counts) {
  counts = ObjCounts();
  ExportBuffer buffer(out);
  const CorvelArray<pPoint3>& points = *object.vertices;
  const std::int32_t vertexCount = points.CountItems();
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
  if (const CorvelArray<pTexCoord>* texCoords = object.texCoords) {
    PutLines<2>(buffer, "vt", vertexCount, [&](std::int32_t i, float* v) {
      const pTexCoord t = ItemOrDefault(*texCoords, i);
      v[0] = t.u, v[1] = t.v;
    });
  }
  if (const CorvelArray<pVector3>* normals = object.normals) {
    PutLines<3>(buffer, "vn", vertexCount, [&](std::int32_t i, float* v) {
      const pVector3 n = ItemOrDefault(*normals, i);
      v[0] = n.x, v[1] = n.y, v[2] = n.z;
    });
  }
  counts.vertices = vertexCount;

  // What follows each vertex number: "/n" for its texture coordinate, then
  // "/n" for its normal, with an empty texture slot ("//n") when it has none.
  const bool textured = object.texCoords, normal = object.normals;
  const int references = 1 + (textured || normal) + normal;
  for (std::int32_t f = 0; f < object.faces.CountItems(); ++f) {
    const pFace& face = *object.faces[f];
    if (!Writable(face, vertexCount)) {
      ++counts.skipped;
      continue;
    }
    char* at = buffer.Room(1);
    *at++ = 'f';
    buffer.Advance(at);
    for (std::int32_t i = 0; i < face.count; ++i) {
      at = buffer.Room(2 + 3 * kIntegerText);
      *at++ = ' ';
      char* number = at;
      PutInteger(at, std::int64_t(face[i]) + 1);
      const std::size_t digits = std::size_t(at - number);
      for (int r = 1; r < references; ++r) {
        *at++ = '/';
        if (r == 1 && !textured) continue;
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
  return buffer.Finish();
}
