// ostrel - what the exports take from the file's document beside the scene: the whole file for --ply, the
// per-face texture coordinates and texture for --obj, and what --obj cannot hold.
#include "DocumentExport.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "DocumentFaces.h"
#include "PlyDocument.h"
#include "PlyDocumentWriter.h"

namespace {

ostrel::PlyFormat DocumentFormat(PlyFormat format) {
  switch (format) {
    case PLY_FORMAT_ASCII:
      return ostrel::PlyFormat::Ascii;
    case PLY_FORMAT_BINARY_BIG_ENDIAN:
      return ostrel::PlyFormat::BinaryBigEndian;
    default:
      return ostrel::PlyFormat::BinaryLittleEndian;
  }
}

bool OneOf(const std::string& name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (name == n) return true;
  return false;
}

// The last element of the name: a later vertex or face element replaces
// what an earlier one gave the object.
const ostrel::PlyElementInfo* LastElement(const ostrel::PlyDocument& document, const char* name) {
  const ostrel::PlyElementInfo* last = nullptr;
  for (const ostrel::PlyElementInfo& element : document.Elements())
    if (element.name == name) last = &element;
  return last;
}

// The text of a "TextureFile NAME" comment: NAME, its white space around
// trimmed; empty when the line is no such comment.
std::string TextureFileName(const ostrel::PlyHeaderLine& line) {
  if (line.kind != ostrel::PlyHeaderLine::Comment) return "";
  const std::string keyword = "TextureFile";
  std::string text = line.text;
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos || text.compare(start, keyword.size(), keyword) != 0) return "";
  const std::size_t name = text.find_first_not_of(" \t", start + keyword.size());
  if (name == std::string::npos || name == start + keyword.size()) return "";
  const std::size_t end = text.find_last_not_of(" \t\r");
  return text.substr(name, end + 1 - name);
}

// Whether OBJ holds the property of the element that gave the object its
// vertices, given the attributes the object has.
bool ObjHoldsVertexProperty(const pObject& main, const ostrel::PlyPropertyInfo& property) {
  const std::string& name = property.name;
  if (property.isList) return false;
  if (OneOf(name, {"x", "y", "z"})) return true;
  if (main.normals && OneOf(name, {"nx", "ny", "nz", "normal_x", "normal_y", "normal_z"})) return true;
  // OBJ's "v x y z r g b" has no alpha.
  if (main.colours && OneOf(name, {"red", "green", "blue", "diffuse_red", "diffuse_green", "diffuse_blue"}))
    return true;
  return main.texCoords &&
         OneOf(name, {"u", "v", "s", "t", "texture_u", "texture_v", "texture_s", "texture_t"});
}

bool IsIndexList(const ostrel::PlyPropertyInfo& property) {
  return property.isList && OneOf(property.name, {"vertex_indices", "vertex_index"});
}

const pObject* Main(const pScene& scene) {
  for (std::int32_t i = 0; i < scene.objects.CountItems(); ++i)
    if (scene.objects[i]->name == "main") return scene.objects[i];
  return nullptr;
}

}  // namespace

std::string PlyExportProblem(const pScene& scene) {
  if (!scene.document) return "";
  // --ply writes the whole file: a property the read could not keep would
  // be lost without a word (an element not reached has no values to lose).
  for (const ostrel::PlyElementInfo& element : scene.document->Elements())
    for (const ostrel::PlyPropertyInfo& property : element.properties)
      if (!property.kept && element.read > 0 && property.type != ostrel::PlyType::None &&
          !(property.isList && property.countType == ostrel::PlyType::None))
        return "element " + element.name + " property " + property.name + ": " +
               (property.notKept.empty() ? "not kept" : property.notKept);
  return ostrel::PlyWriteProblem(*scene.document);
}

std::string WriteScenePly(const pScene& scene, const pObject& main, PlyFormat format, std::FILE* out) {
  if (scene.document) return ostrel::WritePlyDocument(*scene.document, DocumentFormat(format), out);
  return WritePly(main, format, out) ? "" : std::strerror(errno);
}

ObjDocumentExtras ObjExtrasOf(const pScene& scene, const std::string& mtlName) {
  ObjDocumentExtras extras;
  if (!scene.document) return extras;
  const ostrel::PlyDocument& document = *scene.document;
  for (const ostrel::PlyHeaderLine& line : document.comments) {
    extras.texture = TextureFileName(line);
    if (!extras.texture.empty()) break;
  }
  if (!extras.texture.empty()) extras.obj.mtlFile = mtlName;

  const pObject* main = Main(scene);
  const ostrel::PlyElementInfo* faces = main ? FaceElementOf(document, *main) : nullptr;
  if (!faces) return extras;
  const ostrel::PlyListView texcoord = document.List(faces->name, "texcoord");
  if (!texcoord.ok() ||
      (texcoord.itemType() != ostrel::PlyType::Float && texcoord.itemType() != ostrel::PlyType::Double))
    return extras;
  extras.obj.faceTexOffsets.reserve(texcoord.size() + 1);
  extras.obj.faceTexOffsets.push_back(0);
  for (std::size_t f = 0; f < texcoord.size(); ++f) {
    for (std::size_t k = 0; k < texcoord.Count(f); ++k)
      extras.obj.faceTexCoords.push_back(float(texcoord.ItemDouble(f, k)));
    extras.obj.faceTexOffsets.push_back(extras.obj.faceTexCoords.size());
  }
  return extras;
}

std::string ObjNotWritten(const pScene& scene, const ObjDocumentExtras& extras) {
  const pObject* main = Main(scene);
  if (!scene.document || !main) return "";
  const ostrel::PlyDocument& document = *scene.document;
  const ostrel::PlyElementInfo* vertices = LastElement(document, "vertex");
  const ostrel::PlyElementInfo* faces = LastElement(document, "face");
  const bool faceTexWritten = !main->texCoords && !extras.obj.faceTexOffsets.empty();

  std::vector<std::string> parts, wholeElements;
  for (const ostrel::PlyElementInfo& element : document.Elements()) {
    std::vector<std::string> left;
    bool anyWritten = false;
    for (const ostrel::PlyPropertyInfo& property : element.properties) {
      bool written = false;
      if (&element == vertices)
        written = ObjHoldsVertexProperty(*main, property);
      else if (&element == faces)
        written = IsIndexList(property) || (faceTexWritten && property.isList && property.name == "texcoord");
      else if (element.name == "tristrips")
        written = IsIndexList(property);
      anyWritten = anyWritten || written;
      if (!written) left.push_back(property.name);
    }
    if (!anyWritten && element.read > 0) {
      wholeElements.push_back(element.name);
      continue;
    }
    if (left.empty() || element.read <= 0) continue;
    std::string part = element.name;
    for (std::size_t i = 0; i < left.size(); ++i) part += (i ? ", " : " ") + left[i];
    parts.push_back(part);
  }
  if (!wholeElements.empty()) {
    std::string part = "element";
    for (std::size_t i = 0; i < wholeElements.size(); ++i) part += (i ? ", " : " ") + wholeElements[i];
    parts.push_back(part);
  }

  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? "; " : "") + parts[i];
  return text;
}
