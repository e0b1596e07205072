// Scene library - the scene summary: one line per scene, object, material and light, and the fit.
#include "CorvelParser.h"

namespace {

// Writes a scene as lines of text, reading the scene without changing it. The flag bits choose the
// parts, but their order is fixed: scene, objects, materials, lights, bounds. Small helpers append
// a bracketed triple or a labelled colour to the line in progress and leave it open, so whoever
// started the line ends it with the shared end-of-line item.
KAVbufferEol endLine;

void PutTriple(KAVtextBufferedOutput& out, float a, float b, float c) {
  out << '(' << a << ", " << b << ", " << c << ')';
}

// Starts with a space, so that several colours can follow one another on a line; only red, green
// and blue are written.
void PutColour(KAVtextBufferedOutput& out, const char* label, const pSpectra& colour) {
  out << ' ' << label << ' ';
  PutTriple(out, colour.red, colour.green, colour.blue);
}

// Needs `object.vertices` to be set. The three kinds add up to the face count, while `broken` is a
// separate tally: a triangle with a bad index counts in both.
void PutObject(KAVtextBufferedOutput& out, const pObject& object) {
  std::int32_t vertexCount = object.vertices->CountItems();
  std::int32_t triangles = 0, quads = 0, others = 0, broken = 0;
  for (std::int32_t f = 0; f < object.faces.CountItems(); ++f) {
    const pFace& face = *object.faces[f];
    if (face.IsTriangle())
      ++triangles;
    else if (face.IsQuad())
      ++quads;
    else
      ++others;
    for (std::int32_t i = 0; i < face.count; ++i) {
      // Faces keep their indices as given, so the range is checked here: with 8 vertices, 0 to 7
      // are good, and -1 or 8 makes the face broken.
      if (face[i] < 0 || face[i] >= vertexCount) {
        ++broken;
        // One bad index is enough: the tally is of faces, not of indices.
        break;
      }
    }
  }
  out << "object \"" << object.name.c_str() << "\": " << vertexCount << " vertices, "
      << object.faces.CountItems() << " faces (" << triangles << " triangles, " << quads << " quads, "
      << others << " other)";
  if (broken) out << ", " << broken << (broken == 1 ? " face refers" : " faces refer") << " to missing vertices";
  out << endLine;
}

}  // namespace

void CorvelParser::Output(KAVtextBufferedOutput& out, pScene* scene, std::uint32_t flags) {
  // A silent stream drops everything: skip the work of walking the scene.
  if (!scene || out.IsSilent()) return;
  if (flags & CORVEL_OUTPUT_SCENE) {
    out << "scene \"" << scene->name.c_str() << "\":";
    PutColour(out, "colour", scene->sceneColour);
    out << endLine;
  }
  if (flags & CORVEL_OUTPUT_OBJECTS)
    for (std::int32_t i = 0; i < scene->objects.CountItems(); ++i) PutObject(out, *scene->objects[i]);
  if (flags & CORVEL_OUTPUT_MATERIALS) {
    for (std::int32_t i = 0; i < scene->materials.CountItems(); ++i) {
      const pMaterial& material = *scene->materials[i];
      out << "material \"" << material.name.c_str() << "\":";
      PutColour(out, "colour1", material.colour1);
      PutColour(out, "colour2", material.colour2);
      PutColour(out, "colour3", material.colour3);
      out << " factor " << material.factor << endLine;
    }
  }
  if (flags & CORVEL_OUTPUT_LIGHTS) {
    for (std::int32_t i = 0; i < scene->lights.CountItems(); ++i) {
      const pLight& light = *scene->lights[i];
      out << "light \"" << light.name.c_str() << "\":";
      // The list is read as plain lights, which carry the name and colours; a light of another
      // kind is printed without a direction.
      if (const pDirectionalLight* directional = dynamic_cast<const pDirectionalLight*>(&light)) {
        out << " direction ";
        PutTriple(out, directional->direction.x, directional->direction.y, directional->direction.z);
      }
      PutColour(out, "colour1", light.colour1);
      PutColour(out, "colour2", light.colour2);
      PutColour(out, "colour3", light.colour3);
      out << endLine;
    }
  }
  // A scene not yet prepared prints no bounds line, even when the flag asks for it.
  if ((flags & CORVEL_OUTPUT_BOUNDS) && scene->prepared) {
    if (!scene->hasBounds) {
      out << "bounds: empty" << endLine;
    } else {
      out << "bounds ";
      PutTriple(out, scene->boundsMin.x, scene->boundsMin.y, scene->boundsMin.z);
      out << " to ";
      PutTriple(out, scene->boundsMax.x, scene->boundsMax.y, scene->boundsMax.z);
      out << ", centre ";
      PutTriple(out, scene->fitCentre.x, scene->fitCentre.y, scene->fitCentre.z);
      out << ", scale " << scene->fitScale << endLine;
    }
  }
}
