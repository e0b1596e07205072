// ostrel - which of the file's elements made the object's vertices and faces, so that the exports can
// take per-vertex and per-face properties from the document in step with the object.
#include "DocumentFaces.h"

#include "pFace.h"

namespace {

const ostrel::PlyElementInfo* LastElement(const ostrel::PlyDocument& document, const char* name) {
  const ostrel::PlyElementInfo* last = nullptr;
  for (const ostrel::PlyElementInfo& element : document.Elements())
    if (element.name == name) last = &element;
  return last;
}

}  // namespace

const ostrel::PlyElementInfo* VertexElementOf(const ostrel::PlyDocument& document, const pObject& object) {
  const ostrel::PlyElementInfo* vertices = LastElement(document, "vertex");
  return vertices && vertices->read == object.vertices->CountItems() ? vertices : nullptr;
}

const ostrel::PlyElementInfo* FaceElementOf(const ostrel::PlyDocument& document, const pObject& object) {
  const ostrel::PlyElementInfo* faces = LastElement(document, "face");
  if (!faces || faces->read > object.faces.CountItems()) return nullptr;
  // The index list read last makes the face.
  const ostrel::PlyPropertyInfo* indices = nullptr;
  for (const ostrel::PlyPropertyInfo& property : faces->properties)
    if (property.isList && (property.name == "vertex_indices" || property.name == "vertex_index"))
      indices = &property;
  if (!indices) return nullptr;
  const ostrel::PlyListView list = document.List(faces->name, indices->name);
  if (!list.ok() || std::int64_t(list.size()) != faces->read) return nullptr;
  // An instance of a negative count makes no face: then the faces and the
  // instances part ways.
  for (std::size_t f = 0; f < list.size(); ++f) {
    const pFace& face = *object.faces[std::int32_t(f)];
    if (std::int64_t(list.Count(f)) != face.count) return nullptr;
    if (face.count > 0 && list.ItemDouble(f, 0) != double(face[0])) return nullptr;
  }
  return faces;
}
