// ostrel's HTML page - a scene as one self-contained page: the panel, the scene's JSON, the arrays as
// base64 blocks, the embedded viewer (the layout is PAGE.md's).
#include "HtmlPage.h"

#include <algorithm>
#include <cmath>

#include "Base64.h"
#include "Camera.h"
#include "ColourByte.h"
#include "DocumentFaces.h"
#include "HtmlText.h"
#include "Lighting.h"
#include "NeighbourSpacing.h"
#include "PointSubsample.h"
#include "SplatBlocks.h"
#include "ViewerAssets.h"
#include "pDirectionalLight.h"

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the blocks are little-endian, as the arrays lie in memory");
// The points block is written as three floats a point straight from pPoint3 arrays, so padding in
// the type would put stray bytes between points and leave the last ones out.
static_assert(sizeof(pPoint3) == 3 * sizeof(float), "points are written as the floats they hold");

namespace {

// A block's bytes are encoded and written this much at a time: a multiple
// of three, so that only a block's last piece is padded.
constexpr std::size_t kPieceBytes = std::size_t(12) << 20;

// Floats as JSON numbers: nine digits, enough to give back the float; a
// number that is not finite is written as 0, which JSON can carry.
std::string Number(double value) {
  if (!std::isfinite(value)) return "0";
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}
std::string Triple(double x, double y, double z) {
  return "[" + Number(x) + ", " + Number(y) + ", " + Number(z) + "]";
}
std::string Colour(const pSpectra& s) { return Triple(s.red, s.green, s.blue); }

// A number for the panel: %g, as the reader's summary writes them.
std::string Short(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

std::string ColourWords(const pObject& object) {
  std::string words = object.colourPrecision == CORVEL_COLOUR_8BIT    ? "8-bit"
                      : object.colourPrecision == CORVEL_COLOUR_16BIT ? "16-bit"
                                                                      : "float";
  return "colours (" + words + (object.colourAlpha ? ", with alpha)" : ")");
}

// The points of a cloud the viewer draws, as the image draws them: those
// whose coordinates are all finite.
std::int64_t FinitePoints(const pPoint3* p, std::size_t count) {
  std::int64_t finite = 0;
  for (std::size_t v = 0; v < count; ++v)
    finite += std::isfinite(p[v].x) && std::isfinite(p[v].y) && std::isfinite(p[v].z);
  return finite;
}

// Numbers as a JSON array.
template <typename T>
std::string NumberList(const T* values, std::size_t count) {
  std::string list = "[";
  for (std::size_t k = 0; k < count; ++k) list += (k ? ", " : "") + Number(double(values[k]));
  return list + "]";
}

constexpr UpAxis kUpAxes[] = {UpAxis::PlusX,  UpAxis::PlusY,  UpAxis::PlusZ,
                              UpAxis::MinusX, UpAxis::MinusY, UpAxis::MinusZ};

}  // namespace

// The choices are moved into members before Describe runs, because Describe reads them and takes
// pointers into the extras' arrays. Those pointers, like the ones into the scene, are followed
// again by Write.
HtmlPage::HtmlPage(const pScene& scene, std::string_view fileName, const HeaderOutline& header,
                   unsigned threads, DrawExtras drawExtras, ViewChoices viewChoices)
    : threads(threads), extras(std::move(drawExtras)), view(std::move(viewChoices)) {
  Describe(scene, fileName, header);
  std::size_t largest = 0;
  // Write encodes each piece into this one buffer, so it is sized for the largest: a 20 MiB block
  // counts as 12 MiB and needs 16 MiB of base64. Calls to Write share it and must not overlap.
  for (const Block& block : blocks) largest = std::max(largest, std::min(block.size, kPieceBytes));
  encoded.reset(new char[Base64Size(largest) + 1]);
}

HtmlPage::~HtmlPage() = default;

// Records where the bytes lie without copying them, so they must stay in place until the last
// Write. The number returned is the block's position, which the JSON quotes and Write puts in the
// element's id.
std::size_t HtmlPage::AddBlock(const void* bytes, std::size_t size) {
  blocks.push_back({bytes, size});
  return blocks.size() - 1;
}

// Builds head, tail and the list of blocks. The objects come first, since they fill the properties
// and totals that the JSON, the panel and its controls are then written from.
void HtmlPage::Describe(const pScene& scene, std::string_view fileName, const HeaderOutline& header) {
  ViewerFit fit;
  if (scene.prepared) {
    fit.centre = Vec3(scene.fitCentre.x, scene.fitCentre.y, scene.fitCentre.z);
    fit.scale = scene.fitScale;
  }
  // The object of local points is fitted about their own centre.
  for (std::int32_t i = 0; i < scene.objects.CountItems(); ++i)
    if (scene.objects[i] && extras.Local(*scene.objects[i])) fit.centre = extras.localCentre;
  const pMaterial& firstMaterial = scene.materials.CountItems() > 0 && scene.materials[0]
                                       ? *scene.materials[0]
                                       : Lighting::FallbackMaterial();

  std::string objects, propertyJson;
  std::int64_t vertices = 0, faces = 0, triangles = 0, points = 0, filePoints = 0;
  bool anyPointCloud = false, anyNormals = false, anyTexCoords = false, anyFaceColours = false;
  std::string colourWords;
  for (std::int32_t i = 0; i < scene.objects.CountItems(); ++i) {
    const pObject* object = scene.objects[i];
    // Objects without vertices are left out, so the page's numbering can differ from the scene's:
    // if scene object 0 is empty, object 1 becomes the page's object 0.
    if (!object || !object->vertices || object->vertices->CountItems() == 0) continue;
    const std::int32_t n = object->vertices->CountItems();
    const pPoint3* positions = extras.Local(*object) ? extras.localPoints.data() : object->vertices->GetItems();
    meshes.push_back(MakeViewerMesh(*object, fit, threads, positions,
                                    extras.FaceColours(*object) ? extras.faceColours.data() : nullptr));
    // This reference holds until the next push_back, but the blocks take the addresses of the
    // mesh's arrays, not of the mesh itself.
    ViewerMesh& mesh = meshes.back();
    // A very large cloud is kept as a subsample: its points, their colours,
    // normals and properties those of the points kept.
    const bool subsampled = mesh.pointCloud && std::size_t(n) > kMostPagePoints && !view.htmlAll;
    std::vector<std::uint32_t> kept;
    if (subsampled) {
      kept = UniformSubsample(std::size_t(n), kMostPagePoints);
      std::vector<pPoint3> subsample(kept.size());
      for (std::size_t j = 0; j < kept.size(); ++j) subsample[j] = positions[kept[j]];
      if (!mesh.normals.empty()) {
        // A forward pass can pack in place since no entry is overwritten before it is read: with
        // kept {0, 3, 5}, normals[1] takes normals[3] and normals[2] takes normals[5].
        for (std::size_t j = 0; j < kept.size(); ++j)
          mesh.normals[j] = mesh.normals[kept[j]];  // kept[j] >= j
        mesh.normals.resize(kept.size());
      }
      // The page takes the subsample over because the points block refers to it until Write;
      // moving a vector keeps its buffer, so the address also survives keptPoints growing.
      keptPoints.push_back(std::move(subsample));
      positions = keptPoints.back().data();
    }
    const std::size_t pageVertices = subsampled ? kept.size() : std::size_t(n);
    // Turns a page vertex into its index in the file, for arrays such as the colours that still
    // have an entry for every file vertex.
    auto source = [&](std::size_t v) { return subsampled ? std::size_t(kept[v]) : v; };
    vertices += n;
    faces += object->faces.CountItems();
    triangles += std::int64_t(mesh.triangles.size() / 3);
    if (mesh.pointCloud) {
      // Counted over what the page holds, while filePoints covers the whole file. The two can
      // differ only for a subsampled cloud, and the panel then shows both.
      const std::int64_t shown = FinitePoints(positions, pageVertices);
      points += shown;
      filePoints += subsampled ? FinitePoints(object->vertices->GetItems(), std::size_t(n)) : shown;
    }
    anyPointCloud = anyPointCloud || mesh.pointCloud;
    anyFaceColours = anyFaceColours || !mesh.triangleColours.empty();
    anyNormals = anyNormals || (object->normals && object->normals->CountItems() >= n);
    anyTexCoords = anyTexCoords || (object->texCoords && object->texCoords->CountItems() >= n);

    const pMaterial& material =
        mesh.pointCloud ? firstMaterial : (mesh.material ? *mesh.material : Lighting::FallbackMaterial());
    // Registers a block and adds its entry to the object's JSON. The count is in items, not
    // points: 100 points are 300 float32 items and 1200 bytes. Each entry starts with a comma, so
    // it has to follow other fields of the object.
    auto array = [&](const char* name, const void* bytes, std::size_t count, std::size_t itemSize,
                     const char* type) {
      const std::size_t block = AddBlock(bytes, count * itemSize);
      objects += ",\n     \"" + std::string(name) + "\": {\"block\": " + std::to_string(block) +
                 ", \"type\": \"" + type + "\", \"count\": " + std::to_string(count) + "}";
    };
    objects += std::string(objects.empty() ? "" : ",") +
               "\n    {\"vertices\": " + std::to_string(pageVertices) +
               (subsampled ? ", \"verticesInFile\": " + std::to_string(n) : std::string()) +
               ", \"faces\": " + std::to_string(object->faces.CountItems()) +
               ",\n     \"material\": {\"ambient\": " + Colour(material.colour1) +
               ", \"diffuse\": " + Colour(material.colour2) + ", \"specular\": " + Colour(material.colour3) +
               ", \"factor\": " + Number(material.factor) +
               "},\n     \"pointCloud\": " + (mesh.pointCloud ? "true" : "false");
    // A cloud's discs are sized from how far apart its points lie.
    if (mesh.pointCloud)
      objects += ", \"spacing\": " + Number(TypicalSpacing(positions, pageVertices) * fit.scale);
    // The points are written unfitted, in the coordinates the fit's centre is given in; the
    // spacing above is already scaled.
    array("points", positions, 3 * pageVertices, sizeof(float), "float32");
    // A colour array shorter than the vertices is passed over as a whole, so the reads below stay
    // within it.
    if (object->colours && object->colours->CountItems() >= n) {
      if (colourWords.empty()) colourWords = ColourWords(*object);
      std::vector<std::uint8_t> rgb(3 * pageVertices);
      const pColour* c = object->colours->GetItems();
      for (std::size_t v = 0; v < pageVertices; ++v) {
        const pColour& colour = c[source(v)];
        rgb[3 * v] = ColourByte(colour.red);
        rgb[3 * v + 1] = ColourByte(colour.green);
        rgb[3 * v + 2] = ColourByte(colour.blue);
      }
      // The bytes go into the member first and the block's address is taken from there, since the
      // local vector is gone after this scope.
      colours.push_back(std::move(rgb));
      array("colours", colours.back().data(), colours.back().size(), 1, "uint8");
    }
    if (!mesh.triangleColours.empty())
      array("faceColours", mesh.triangleColours.data(), mesh.triangleColours.size(), 1, "uint8");
    if (!mesh.normals.empty()) array("normals", mesh.normals.data(), mesh.normals.size(), 4, "uint32");
    array("triangles", mesh.triangles.data(), mesh.triangles.size(), 4, "uint32");
    if (!mesh.extraVertices.empty()) {
      array("extraVertices", mesh.extraVertices.data(), mesh.extraVertices.size(), 4, "uint32");
      array("remap", mesh.remap.data(), mesh.remap.size(), 4, "uint32");
    }
    // The splat JSON must land before the object's closing brace. AddBlock is handed over as a
    // callback, so blocks added through it are numbered in the same sequence as the others.
    objects += AddSplatBlocks(splats, scene, *object, fit.scale,
                              extras.PointColours(*object) ? extras.pointColours.data() : nullptr,
                              subsampled ? &kept : nullptr, threads,
                              [&](const void* bytes, std::size_t size) { return AddBlock(bytes, size); });
    objects += "}";
    // meshes.size() - 1 is this object's number on the page, which the properties quote. With no
    // extras.object, nothing matches and the page has no properties to choose from.
    if (object == extras.object)
      AddProperties(scene, *object, meshes.size() - 1, subsampled ? &kept : nullptr, propertyJson);
  }
  drawn = triangles + points;

  std::string lights;
  for (std::int32_t i = 0; i < scene.lights.CountItems(); ++i) {
    const pLight* light = scene.lights[i];
    if (!light) continue;
    std::string direction = "null";
    if (auto* directional = dynamic_cast<const pDirectionalLight*>(light)) {
      Vec3 toLight(directional->direction.x, directional->direction.y, directional->direction.z);
      // As Lighting takes it: a light without a usable direction is ambient only.
      if (Normalise(toLight)) direction = Triple(toLight.x, toLight.y, toLight.z);
    }
    lights += std::string(lights.empty() ? "" : ",") + "\n    {\"ambient\": " + Colour(light->colour1) +
              ", \"diffuse\": " + Colour(light->colour2) + ", \"specular\": " + Colour(light->colour3) +
              ", \"direction\": " + direction + "}";
  }

  // ViewJson supplies text that begins with its own comma. Calling it here, after the loop over
  // the objects, matters because it reads the properties found there.
  const std::string json =
      "{\n  \"format\": 1,\n  \"background\": " + Colour(scene.sceneColour) +
      ",\n  \"fit\": {\"centre\": " + Triple(fit.centre.x, fit.centre.y, fit.centre.z) +
      ", \"scale\": " + Number(fit.scale) +
      "},\n  \"view\": {\"azimuth\": " + Number(Camera::kAzimuthDegrees) +
      ", \"elevation\": " + Number(Camera::kElevationDegrees) + "},\n  \"lights\": [" + lights +
      (lights.empty() ? "" : "\n  ") + "],\n  \"fill\": " + Number(Lighting::kFill) +
      ", \"eyeLight\": " + Number(Lighting::kEyeLight) +
      ", \"backColour\": " + Triple(Lighting::kBackRed, Lighting::kBackGreen, Lighting::kBackBlue) +
      ViewJson(propertyJson) + ",\n  \"objects\": [" + objects + (objects.empty() ? "" : "\n  ") + "]\n}";

  // The panel: every text from the input escaped.
  const std::string name = EscapeHtml(fileName);
  std::string panel = "<h1 id=\"file-name\">" + name + "</h1>\n<dl>";
  // Puts both texts in as they stand, so a value taken from the input has to be escaped before it
  // gets here.
  auto item = [&](const std::string& term, const std::string& value) {
    panel += "<dt>" + term + "</dt><dd>" + value + "</dd>";
  };
  item("vertices", std::to_string(vertices));
  item("faces", std::to_string(faces));
  item("triangles drawn", std::to_string(triangles));
  if (anyPointCloud)
    item("points", filePoints > points ? std::to_string(points) + " of " + std::to_string(filePoints) +
                                             " (a uniform subsample; --html-all keeps every point)"
                                       : std::to_string(points));
  std::string attributes = "positions";
  if (anyNormals) attributes += ", normals";
  if (!colourWords.empty()) attributes += ", " + colourWords;
  if (anyFaceColours) attributes += ", colours per face";
  if (anyTexCoords) attributes += ", texture coordinates";
  item("attributes", attributes);
  if (!splats.empty()) item("splat capture", SplatPanelText(splats.back()));
  if (scene.hasBounds) {
    item("bounds min", "(" + Short(scene.boundsMin.x) + ", " + Short(scene.boundsMin.y) + ", " +
                           Short(scene.boundsMin.z) + ")");
    item("bounds max", "(" + Short(scene.boundsMax.x) + ", " + Short(scene.boundsMax.y) + ", " +
                           Short(scene.boundsMax.z) + ")");
  }
  panel += "</dl>";
  if (!header.elements.empty()) {
    panel += "\n<details><summary>File header</summary><ul>";
    for (const HeaderElement& element : header.elements) {
      panel += "\n<li>" + EscapeHtml(element.name) + " " + EscapeHtml(element.count);
      for (std::size_t k = 0; k < element.properties.size(); ++k)
        panel += (k == 0 ? ": " : ", ") + EscapeHtml(element.properties[k]);
      panel += "</li>";
    }
    if (header.cut) panel += "\n<li>\xE2\x80\xA6</li>";
    panel += "\n</ul></details>";
  }
  panel += ViewControls();

  // The policy refuses what it does not list: fetched data, fonts and remote images are blocked,
  // and the viewer's script runs only if ViewerScriptHash matches it. The data elements have types
  // that browsers do not execute.
  head =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src '" +
      std::string(ViewerScriptHash()) +
      "'; worker-src blob:; style-src 'unsafe-inline'; img-src data:\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>" +
      name +
      " \xC2\xB7 ostrel</title>\n"
      "<style>" +
      std::string(ViewerStyle()) +
      "</style>\n"
      "</head><body>\n"
      "<canvas id=\"view\"></canvas>\n"
      "<aside id=\"panel\">" +
      panel +
      "</aside>\n"
      "<div id=\"help\">drag turn \xC2\xB7 right-drag or shift-drag pan \xC2\xB7 wheel or pinch zoom "
      "\xC2\xB7 "
      "double-click or r fit \xC2\xB7 w wireframe \xC2\xB7 b winding \xC2\xB7 f flat</div>\n"
      "<div id=\"message\" hidden></div>\n"
      "<script type=\"application/json\" id=\"ostrel-scene\">" +
      json + "</script>\n";
  // A policy hash covers the exact text between the tags, so not even a newline may be added
  // around ViewerScript().
  tail = "<script>" + std::string(ViewerScript()) + "</script>\n</body></html>\n";
}

void HtmlPage::AddProperties(const pScene& scene, const pObject& object, std::size_t index,
                             const std::vector<std::uint32_t>* kept, std::string& json) {
  if (!scene.document) return;
  const ostrel::PlyElementInfo* vertices = VertexElementOf(*scene.document, object);
  if (!vertices) return;
  // The count is that of the whole vertex array even for a subsample; kept then picks the steps to
  // write.
  std::vector<PageProperty> found =
      PagePropertiesOf(*scene.document, *vertices, std::size_t(object.vertices->CountItems()), view.colourBy,
                       view.colourRange, kept);
  for (PageProperty& property : found) {
    properties.push_back(std::move(property));
    const PageProperty& p = properties.back();
    const std::size_t block = AddBlock(p.steps.data(), p.steps.size());
    // The name is not written here: it reaches the page through ViewControls, whose option numbers
    // follow the same order as these entries. "map" indexes colourMaps in ViewJson, 0 for Viridis
    // and 1 for the categories.
    json += std::string(json.empty() ? "" : ",") + "\n    {\"object\": " + std::to_string(index) +
            ", \"block\": " + std::to_string(block) +
            ", \"type\": \"uint8\", \"count\": " + std::to_string(p.steps.size()) +
            ", \"map\": " + (p.categorical ? "1" : "0") +
            (p.categorical ? ", \"values\": " + NumberList(p.categories.data(), p.categories.size())
                           : ", \"lo\": " + Number(p.range.lo) + ", \"hi\": " + Number(p.range.hi)) +
            "}";
  }
}

// Returns a run of fields to splice in after another field, hence the leading comma. Without
// properties it stops after the turns, leaving out colourBy, colourMaps and properties.
std::string HtmlPage::ViewJson(const std::string& propertyJson) const {
  std::string turns;
  for (UpAxis up : kUpAxes) {
    // Column k: where the turn takes axis k.
    float m[9];
    for (int k = 0; k < 3; ++k) {
      // Turning the three unit vectors gives the matrix's columns, stored one after another:
      // column 1 is m[3] to m[5], and an axis that needs no turn gives 1, 0, 0, 0, 1, 0, 0, 0, 1.
      const Vec3 c = TurnUpright(up, Vec3(k == 0, k == 1, k == 2));
      m[3 * k] = c.x, m[3 * k + 1] = c.y, m[3 * k + 2] = c.z;
    }
    turns += std::string(turns.empty() ? "" : ", ") + "\"" + UpAxisWord(up) + "\": " + NumberList(m, 9);
  }
  std::string json = ",\n  \"up\": \"" + std::string(UpAxisWord(view.up)) + "\", \"turns\": {" + turns + "}";
  if (properties.empty()) return json;
  // Looking at the first entry is enough, as PagePropertiesOf puts the requested property first.
  // If it was dropped there, the names differ and the page starts with -1, the file colours.
  const bool colourBy = !view.colourBy.empty() && properties[0].name == view.colourBy;
  const std::vector<std::uint8_t> viridis = PageMapTable(false), labels = PageMapTable(true);
  return json + ",\n  \"colourBy\": " + (colourBy ? "0" : "-1") + ",\n  \"colourMaps\": [" +
         NumberList(viridis.data(), viridis.size()) + ",\n    " + NumberList(labels.data(), labels.size()) +
         "],\n  \"properties\": [" + propertyJson + "\n  ]";
}

std::string HtmlPage::ViewControls() const {
  std::string controls = "\n<div id=\"controls\"><label>up <select id=\"up\">";
  for (UpAxis up : kUpAxes)
    controls +=
        std::string("<option") + (up == view.up ? " selected" : "") + ">" + UpAxisWord(up) + "</option>";
  controls += "</select></label>";
  if (!properties.empty()) {
    // The same test as in ViewJson, so that the option selected and the JSON's colourBy agree; the
    // option values are places in the properties array.
    const bool colourBy = !view.colourBy.empty() && properties[0].name == view.colourBy;
    controls += "\n<label>colour <select id=\"colour-by\"><option value=\"-1\">file colours</option>";
    for (std::size_t k = 0; k < properties.size(); ++k)
      controls += "<option value=\"" + std::to_string(k) + "\"" + (k == 0 && colourBy ? " selected" : "") +
                  ">" + EscapeHtml(properties[k].name) + "</option>";
    controls += "</select></label>";
  }
  return controls + "</div>\n<div id=\"legend\" hidden></div>";
}

// Writes head, blocks and tail in that order: the viewer's script sits in the tail, so the browser
// has parsed the data elements when it runs. The first short write ends the work and leaves a
// partial page in the file.
bool HtmlPage::Write(std::FILE* out) const {
  auto put = [out](const void* bytes, std::size_t size) { return std::fwrite(bytes, 1, size, out) == size; };
  if (!put(head.data(), head.size())) return false;
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const std::string open =
        "<script type=\"application/octet-stream\" id=\"ostrel-data-" + std::to_string(b) + "\">";
    if (!put(open.data(), open.size())) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(blocks[b].bytes);
    // A block of 12 MiB and one byte goes out as 16777216 characters, then 4 with padding. Because
    // the full pieces carry no padding, they join into one valid base64 text. An empty block skips
    // the loop and gives an empty element.
    for (std::size_t at = 0; at < blocks[b].size; at += kPieceBytes) {
      const std::size_t size = std::min(kPieceBytes, blocks[b].size - at);
      EncodeBase64(bytes + at, size, encoded.get(), threads);
      if (!put(encoded.get(), Base64Size(size))) return false;
    }
    // 10 is the length of the closing tag with its newline.
    if (!put("</script>\n", 10)) return false;
  }
  // Flushing here brings failures of buffered writes into the result; the file is left open for
  // the caller.
  return put(tail.data(), tail.size()) && std::fflush(out) == 0;
}
