// ostrel - the --json report: one JSON document per run, with what each file declares and what was read of
// it.
#include "JsonReport.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "ExitStatus.h"
#include "pObject.h"

// Members in the order written here, the order of the README's description.
using json = nlohmann::ordered_json;

// `file` also works as a switch: while it is null, a message goes to the run's list, and once
// BeginFile makes it an object, to the file's. `notPly` waits here until EndFile picks the status
// word.
struct JsonReport::Document {
  json root;
  json file;  // the entry being filled, null between files
  bool notPly = false;
  bool read = false;
};

namespace {

// The shortest decimal text that reads back as the same float, as a JSON
// number (the double nearest that text); null for a value that is not finite.
json FloatNumber(float value) {
  // JSON has no way to write infinity or NaN.
  if (!std::isfinite(value)) return nullptr;
  char text[32];
  // std::to_chars writes no terminator, so one byte is held back for the one that std::strtod
  // needs.
  const std::to_chars_result end = std::to_chars(text, text + sizeof text - 1, value);
  *end.ptr = '\0';
  // Widening 0.1f directly would give 0.10000000149011612; going through the text "0.1" gives the
  // double that prints as 0.1.
  return std::strtod(text, nullptr);
}

json Point(const pPoint3& point) {
  return json::array({FloatNumber(point.x), FloatNumber(point.y), FloatNumber(point.z)});
}

// A count as a number when the header spells a whole number (a sign and
// digits) that a 64-bit integer holds; null otherwise.
json CountNumber(const std::string& text) {
  std::int64_t value = 0;
  // std::from_chars takes a minus but not a plus, so a leading plus is stepped over. A lone "+" is
  // left in place and fails to parse, as does empty text.
  const char* begin = text.data() + (text.size() > 1 && text[0] == '+' ? 1 : 0);
  const std::from_chars_result end = std::from_chars(begin, text.data() + text.size(), value);
  // Both tests are needed: "12abc" parses as 12 without an error but stops early, while
  // "99999999999999999999" is consumed whole and reported as out of range.
  if (end.ec != std::errc() || end.ptr != text.data() + text.size()) return nullptr;
  return value;
}

json OrNull(const std::string& text) { return text.empty() ? json(nullptr) : json(text); }

json Elements(const FileHeader& header) {
  json elements = json::array();
  for (const DeclaredElement& element : header.elements) {
    json properties = json::array();
    for (const DeclaredProperty& property : element.properties)
      properties.push_back(
          {{"name", property.name}, {"type", property.type}, {"count_type", OrNull(property.countType)}});
    // The spelling goes in beside the number, so a count of "ten" still shows as count_text when
    // count is null.
    elements.push_back({{"name", element.name},
                        {"count", CountNumber(element.count)},
                        {"count_text", element.count},
                        {"properties", std::move(properties)}});
  }
  return elements;
}

json Object(const pObject& object) {
  const std::int32_t vertices = object.vertices->CountItems();
  std::int64_t triangles = 0, quads = 0, others = 0, broken = 0;
  // Faces are classed by shape and, separately, checked for corners that name no vertex, so a
  // broken triangle counts in both tallies.
  for (std::int32_t f = 0; f < object.faces.CountItems(); ++f) {
    const pFace& face = *object.faces[f];
    triangles += face.IsTriangle();
    quads += face.IsQuad();
    others += !face.IsTriangle() && !face.IsQuad();
    for (std::int32_t i = 0; i < face.count; ++i)
      if (face[i] < 0 || face[i] >= vertices) {
        // Leaving the loop at the first bad corner counts the face once: with 4 vertices, a face
        // of 0, 7, 9 adds one, not two.
        ++broken;
        break;
      }
  }
  json attributes = json::array();
  if (object.normals) attributes.push_back("normals");
  if (object.colours) attributes.push_back(object.colourAlpha ? "colours_with_alpha" : "colours");
  if (object.texCoords) attributes.push_back("tex_coords");
  return {{"name", object.name},
          {"vertices", vertices},
          {"faces", object.faces.CountItems()},
          {"triangles", triangles},
          {"quads", quads},
          {"other_faces", others},
          {"faces_with_missing_vertices", broken},
          {"attributes", std::move(attributes)}};
}

}  // namespace

JsonReport::JsonReport(std::string program) : document(new Document) {
  // The ordered JSON type keeps members where they were first inserted, so creating them all here
  // fixes their order; Write later fills in exit_status without moving it.
  document->root = {{"schema", kJsonReportSchema},
                    {"program", std::move(program)},
                    {"exit_status", nullptr},
                    {"files", json::array()},
                    {"messages", json::array()}};
}

// Defined here because std::unique_ptr needs the complete Document to delete it.
JsonReport::~JsonReport() = default;

// Replaces whatever entry is being filled, so the previous file must have gone through EndFile
// first or it is lost.
void JsonReport::BeginFile(const std::string& path, const FileHeader& header) {
  document->notPly = document->read = false;
  // Each member starts as null, false or an empty array, so a file that fails early still has the
  // same members in the same order as one that was read.
  document->file = {{"path", path},
                    {"status", nullptr},
                    {"exit_status", nullptr},
                    {"format", nullptr},
                    {"version", nullptr},
                    {"comments", json::array()},
                    {"obj_info", json::array()},
                    {"elements", json::array()},
                    {"header_cut", false},
                    {"read", nullptr},
                    {"bounds", nullptr},
                    {"incomplete", nullptr},
                    {"error", nullptr},
                    {"messages", json::array()}};
  Header(header);
}

// Call it only between BeginFile and EndFile: indexing a null `file` by name would turn it into an
// object, and later messages of the run would then land there.
void JsonReport::Header(const FileHeader& header) {
  document->file["format"] = OrNull(header.format);
  document->file["version"] = OrNull(header.version);
  document->file["comments"] = header.comments;
  document->file["obj_info"] = header.objInfo;
  document->file["elements"] = Elements(header);
  document->file["header_cut"] = header.cut;
}

void JsonReport::Read(const pScene& scene, const std::string& incomplete) {
  json objects = json::array();
  for (std::int32_t i = 0; i < scene.objects.CountItems(); ++i) objects.push_back(Object(*scene.objects[i]));
  document->file["read"] = {{"scene", scene.name},
                            {"objects", std::move(objects)},
                            {"materials", scene.materials.CountItems()},
                            {"lights", scene.lights.CountItems()}};
  // Without bounds the member keeps the null from BeginFile.
  if (scene.hasBounds)
    document->file["bounds"] = {{"min", Point(scene.boundsMin)},
                                {"max", Point(scene.boundsMax)},
                                {"fit_centre", Point(scene.fitCentre)},
                                {"fit_scale", FloatNumber(scene.fitScale)}};
  // This only records the text; whether the file's status says "incomplete" depends on the exit
  // status given to EndFile.
  document->file["incomplete"] = OrNull(incomplete);
  document->read = true;
}

// Only a mark: it shows in the entry when EndFile gets EXIT_SOME_FAILED, and has no effect with
// another status.
void JsonReport::NotPly() { document->notPly = true; }

void JsonReport::Message(const std::string& subject, const std::string& reason) {
  json& entry = document->file.is_null() ? document->root : document->file;
  entry["messages"].push_back(subject + ": " + reason);
}

void JsonReport::EndFile(int status) {
  json& file = document->file;
  file["exit_status"] = status;
  if (status == EXIT_SOME_FAILED) {
    file["status"] = document->notPly ? "not_ply" : "failed";
    // The last message is taken as the error and also stays in the list; with no messages, error
    // stays null.
    if (!file["messages"].empty()) file["error"] = file["messages"].back();
  } else {
    // A status that is neither EXIT_SOME_FAILED nor EXIT_CUT_SHORT counts as read.
    file["status"] = status == EXIT_CUT_SHORT ? "incomplete" : "read";
  }
  document->root["files"].push_back(std::move(file));
  // Back to null, so that messages between files go to the run's own list.
  file = nullptr;
}

std::string JsonReport::Text() const {
  // The library's default handler throws on invalid UTF-8; the replacing one lets a badly encoded
  // file name through.
  return document->root.dump(2, ' ', false, json::error_handler_t::replace);
}

bool JsonReport::Write(std::FILE* out, int status) {
  // Set before Text is called, since Text dumps the root as it stands. An entry still in `file` is
  // not part of that root.
  document->root["exit_status"] = status;
  const std::string text = Text() + "\n";
  return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}
