// Floor reader - the PLY header read line by line into the one layout the floor reader's loops handle.
#include "FloorLayout.h"

#include <cstring>
#include <sstream>

namespace {

// Turns PLY header text into a FloorLayout or a reason for refusing it. ParseFloorLayout walks the
// lines, with flags recording which element it is in, and looks up type and property names in two
// tables. The vertex properties it collects then go to PlaceRoles, which needs the full list to
// compute byte offsets and to drop incomplete normals or colours. Refusals pass through Fail,
// which sets the message and returns false.
struct TypeName {
  const char* name;
  int bytes;
  bool integer;
};

// The sizes add up to the binary record offsets, so a wrong one would shift the properties after
// it. The integer flag decides what may serve as a face list's count.
const TypeName kTypes[] = {{"char", 1, true},    {"int8", 1, true},     {"uchar", 1, true},
                           {"uint8", 1, true},   {"short", 2, true},    {"int16", 2, true},
                           {"ushort", 2, true},  {"uint16", 2, true},   {"int", 4, true},
                           {"int32", 4, true},   {"uint", 4, true},     {"uint32", 4, true},
                           {"float", 4, false},  {"float32", 4, false}, {"double", 8, false},
                           {"float64", 8, false}};

// Gives nullptr for a name outside the table, "list" included, which is how a list among the
// vertex properties gets refused.
const TypeName* FindType(const std::string& name) {
  for (const TypeName& type : kTypes)
    if (name == type.name) return &type;
  return nullptr;
}

struct RoleName {
  const char* name;
  FloorRole role;
  bool attribute;  // read only when the attributes are asked for
};

const RoleName kRoles[] = {{"x", ROLE_X, false},       {"y", ROLE_Y, false},        {"z", ROLE_Z, false},
                           {"nx", ROLE_NX, true},      {"ny", ROLE_NY, true},       {"nz", ROLE_NZ, true},
                           {"red", ROLE_RED, true},    {"green", ROLE_GREEN, true}, {"blue", ROLE_BLUE, true},
                           {"alpha", ROLE_ALPHA, true}};

bool Fail(std::string& error, const std::string& reason) {
  error = reason;
  return false;
}

// The offsets of the roles found; the floats and uchars they must be are checked here.
bool PlaceRoles(FloorLayout& layout, std::string& error) {
  // Running sum of the sizes in file order. Float x, y, z followed by uchar red, green, blue gives
  // offsets 0, 4, 8, 12, 13, 14 and a 15-byte record.
  int offset = 0;
  int found[ROLE_ALPHA + 1];
  // Zero is a valid offset, so -1 marks a role not seen.
  for (int& f : found) f = -1;
  for (const FloorProperty& property : layout.vertexProperties) {
    // Skipped properties still advance the offset but may repeat, since nothing is stored for
    // them.
    if (property.role != ROLE_SKIP) {
      if (found[property.role] >= 0) return Fail(error, "a vertex property appears twice");
      found[property.role] = offset;
    }
    offset += property.bytes;
  }
  layout.vertexBytes = offset;
  // Relies on ROLE_X, ROLE_Y and ROLE_Z being consecutive, as the loops below do for normals and
  // colours.
  for (int axis = 0; axis < 3; ++axis) {
    if (found[ROLE_X + axis] < 0) return Fail(error, "the vertices lack x, y or z");
    layout.positionOffset[axis] = found[ROLE_X + axis];
  }
  // Normals and colours count only when complete (alpha may be missing).
  if (found[ROLE_NX] >= 0 && found[ROLE_NY] >= 0 && found[ROLE_NZ] >= 0)
    for (int axis = 0; axis < 3; ++axis) layout.normalOffset[axis] = found[ROLE_NX + axis];
  // Channel 3 copies alpha's entry, which is still -1 when alpha is absent, the layout's mark for
  // a value not read.
  if (found[ROLE_RED] >= 0 && found[ROLE_GREEN] >= 0 && found[ROLE_BLUE] >= 0)
    for (int channel = 0; channel < 4; ++channel) layout.colourOffset[channel] = found[ROLE_RED + channel];
  // An incomplete set is read over, so that ASCII scanning and the binary offsets agree.
  for (FloorProperty& property : layout.vertexProperties) {
    const bool normal = property.role >= ROLE_NX && property.role <= ROLE_NZ;
    // The colour roles end the enum, so one lower bound covers them. An alpha without red, green
    // and blue is skipped too.
    const bool colour = property.role >= ROLE_RED;
    if ((normal && !layout.HasNormals()) || (colour && !layout.HasColours())) property.role = ROLE_SKIP;
  }
  return true;
}

}  // namespace

bool ParseFloorLayout(const char* text, std::size_t length, bool attributes, FloorLayout& layout,
                      std::string& error) {
  // Clears whatever an earlier call left, since the code below sets fields only as their lines
  // appear.
  layout = FloorLayout();
  std::size_t position = 0;
  int lineNumber = 0;
  bool haveFormat = false, inVertex = false, inFace = false, haveFaceList = false, haveVertex = false;
  while (true) {
    // The search is bounded by length, so the text needs no terminating zero. position is at most
    // length, so the subtraction cannot wrap.
    const void* newline = std::memchr(text + position, '\n', length - position);
    if (!newline) return Fail(error, "no end_header within the first chunk");
    const std::size_t lineEnd = std::size_t(static_cast<const char*>(newline) - text);
    std::string line(text + position, lineEnd - position);
    position = lineEnd + 1;
    // Accepts CR LF line ends. position was advanced from the newline itself, so the dropped CR
    // still counts in headerBytes.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    if (lineNumber++ == 0) {
      if (line != "ply") return Fail(error, "not a PLY file");
      continue;
    }
    if (keyword == "end_header") break;
    if (keyword == "comment" || keyword == "obj_info" || keyword.empty()) continue;
    if (keyword == "format") {
      std::string name, version;
      words >> name >> version;
      if (name == "ascii") {
        layout.format = FLOOR_ASCII;
      } else if (name == "binary_little_endian") {
        layout.format = FLOOR_LITTLE_ENDIAN;
      } else if (name == "binary_big_endian") {
        layout.format = FLOOR_BIG_ENDIAN;
      } else {
        return Fail(error, "unknown format " + name);
      }
      if (version != "1.0") return Fail(error, "unknown version " + version);
      haveFormat = true;
    } else if (keyword == "element") {
      // element <name> <count>
      std::string name;
      long long count = -1;
      words >> name >> count;
      // A missing, non-numeric or overflowing count fails the stream; a negative one parses and is
      // caught by the second test. Zero is accepted.
      if (!words || count < 0) return Fail(error, "malformed element line: " + line);
      // A second vertex element, a face element before the vertices and a second face element all
      // fall through to the refusal.
      if (name == "vertex" && !haveVertex) {
        layout.vertices = count, inVertex = haveVertex = true;
      } else if (name == "face" && haveVertex && !inFace) {
        layout.faces = count, inVertex = false, inFace = true;
      } else {
        return Fail(error, "only a vertex element and then a face element are read, not " + name);
      }
    } else if (keyword == "property") {
      // property <type> <name> | property list <count-type> <index-type> <name>
      std::string type, name;
      words >> type;
      if (inFace) {
        std::string countType, indexType;
        words >> countType >> indexType >> name;
        const TypeName* count = FindType(countType);
        // The face element may hold just this one property, because FaceBytes assumes a record of
        // the count and three four-byte indices. A uchar count gives 13 bytes.
        if (type != "list" || haveFaceList || !count || !count->integer || count->bytes == 8 ||
            (indexType != "int" && indexType != "int32" && indexType != "uint" && indexType != "uint32") ||
            (name != "vertex_indices" && name != "vertex_index"))
          return Fail(error, "faces must be one list of int or uint vertex indices: " + line);
        layout.countBytes = count->bytes;
        haveFaceList = true;
      } else if (inVertex) {
        words >> name;
        const TypeName* scalar = FindType(type);
        if (!scalar) return Fail(error, "vertex properties must be scalars: " + line);
        FloorProperty property;
        property.bytes = scalar->bytes;
        // An unknown name keeps ROLE_SKIP, and so does an attribute that was not asked for. The
        // type check below then passes it over: without attributes, a float red is accepted and
        // read over.
        for (const RoleName& role : kRoles)
          if (name == role.name && (attributes || !role.attribute)) property.role = role.role;
        const bool colour = property.role >= ROLE_RED;
        if (property.role != ROLE_SKIP &&
            (colour ? type != "uchar" && type != "uint8" : type != "float" && type != "float32"))
          return Fail(error, colour ? "colours must be uchar: " + line
                                    : "positions and normals must be float: " + line);
        // File order matters here: PlaceRoles sums sizes along this list, and the ASCII reader
        // scans values in the same sequence.
        layout.vertexProperties.push_back(property);
      } else {
        return Fail(error, "a property outside the vertex and face elements");
      }
    } else {
      return Fail(error, "unknown header line: " + line);
    }
  }
  // Needs its own flag, as layout.format defaults to FLOOR_ASCII and would hide a missing line.
  if (!haveFormat) return Fail(error, "no format line");
  if (!haveVertex) return Fail(error, "no vertex element");
  if (inFace && !haveFaceList) return Fail(error, "the face element has no vertex index list");
  // position is now just past the newline of end_header, at the first byte of the body.
  layout.headerBytes = position;
  return PlaceRoles(layout, error);
}
