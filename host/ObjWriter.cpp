// ostrel - writes a scene object as Wavefront OBJ.
#include "ObjWriter.h"

#include <charconv>

#include "pFace.h"

namespace {

// Appends the shortest text that reads back to the same float.
char* PutFloat(char* at, char* end, float value) { return std::to_chars(at, end, value).ptr; }

bool Writable(const pFace& face, std::int32_t vertexCount) {
  if (face.count <= 0) return false;
  for (std::int32_t i = 0; i < face.count; ++i)
    if (face[i] < 0 || face[i] >= vertexCount) return false;
  return true;
}

}  // namespace

bool WriteObj(const pObject& object, std::FILE* out, ObjCounts& counts) {
  counts = ObjCounts();
  const CorvelArray<pPoint3>& points = *object.vertices;
  std::fprintf(out, "o %s\n", object.name.c_str());
  // "v " and three floats of at most 15 characters each, spaces and newline.
  char line[64];
  for (std::int32_t i = 0; i < points.CountItems(); ++i) {
    char* end = line + sizeof line;
    char* at = line;
    *at++ = 'v';
    *at++ = ' ';
    at = PutFloat(at, end, points[i].x);
    *at++ = ' ';
    at = PutFloat(at, end, points[i].y);
    *at++ = ' ';
    at = PutFloat(at, end, points[i].z);
    *at++ = '\n';
    std::fwrite(line, 1, std::size_t(at - line), out);
  }
  counts.vertices = points.CountItems();
  for (std::int32_t f = 0; f < object.faces.CountItems(); ++f) {
    const pFace& face = *object.faces[f];
    if (!Writable(face, points.CountItems())) {
      ++counts.skipped;
      continue;
    }
    std::fputc('f', out);
    for (std::int32_t i = 0; i < face.count; ++i) std::fprintf(out, " %d", int(face[i]) + 1);
    std::fputc('\n', out);
    ++counts.faces;
  }
  return !std::ferror(out);
}
