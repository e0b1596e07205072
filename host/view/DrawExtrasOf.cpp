// ostrel - what the picture and the page take from the file's document: positions from double
// coordinates about a centre taken in double, and the faces' own colours.
#include "DrawExtrasOf.h"

#include <cmath>

#include "DocumentFaces.h"
#include "PlyDocument.h"
#include "ScalarColouring.h"
#include "SplatLayout.h"
#include "pFace.h"
#include "pMaterial.h"

namespace {

// What a component of the type is divided by to reach 0 to 1.
double ColourScale(ostrel::PlyType type) {
  // A UChar of 51 becomes 51 / 255 = 0.2. Negative values of the signed types stay negative, as
  // nothing is clamped here.
  switch (type) {
    case ostrel::PlyType::Char:
      return 127;
    case ostrel::PlyType::UChar:
      return 255;
    case ostrel::PlyType::Short:
      return 32767;
    case ostrel::PlyType::UShort:
      return 65535;
    case ostrel::PlyType::Int:
      return 2147483647.0;
    case ostrel::PlyType::UInt:
      return 4294967295.0;
    default:
      return 1;
  }
}

// Each early return comes before the resize, so localPoints is left untouched or gets exactly one
// entry per vertex, including the vertices that are not finite.
void LocalPoints(const ostrel::PlyDocument& document, const ostrel::PlyElementInfo& vertices,
                 const pObject& main, DrawExtras& extras) {
  const ostrel::PlyScalarView axes[3] = {document.Scalar(vertices.name, "x"),
                                         document.Scalar(vertices.name, "y"),
                                         document.Scalar(vertices.name, "z")};
  bool anyDouble = false;
  const std::size_t n = std::size_t(main.vertices->CountItems());
  for (const ostrel::PlyScalarView& axis : axes) {
    // An absent axis is allowed and reads as 0, but one of another length could not be matched to
    // the vertices by index.
    if (axis.ok() && axis.size() != n) return;
    anyDouble = anyDouble || (axis.ok() && axis.type() == ostrel::PlyType::Double);
  }
  // Float columns were rounded before they got here, so centring them in double would recover
  // nothing.
  if (!anyDouble) return;
  auto coordinate = [&](int a, std::size_t i) { return axes[a].ok() ? axes[a].Double(i) : 0.0; };
  // The bounds start inside out, so the first finite point sets both ends.
  double least[3] = {INFINITY, INFINITY, INFINITY}, most[3] = {-INFINITY, -INFINITY, -INFINITY};
  for (std::size_t i = 0; i < n; ++i) {
    const double p[3] = {coordinate(0, i), coordinate(1, i), coordinate(2, i)};
    // One bad coordinate keeps the whole point out of the bounds; an infinite one would otherwise
    // make the centre useless for every point.
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) continue;
    for (int a = 0; a < 3; ++a) {
      least[a] = std::fmin(least[a], p[a]);
      most[a] = std::fmax(most[a], p[a]);
    }
  }
  // Still inside out means that no point was finite, so there is no centre to take.
  if (!(least[0] <= most[0])) return;
  double centre[3];
  // For x from 4000000 to 4000010 this gives 4000000 + 10 / 2 = 4000005.
  for (int a = 0; a < 3; ++a) centre[a] = least[a] + (most[a] - least[a]) / 2;
  extras.localPoints.resize(n);
  // The subtraction must come before the rounding to float. Near 4000000 floats are 0.25 apart, so
  // 4000003.127 would lose its decimals, while its offset of -1.873 from 4000005 keeps them.
  for (std::size_t i = 0; i < n; ++i)
    extras.localPoints[i] = pPoint3(float(coordinate(0, i) - centre[0]), float(coordinate(1, i) - centre[1]),
                                    float(coordinate(2, i) - centre[2]));
  extras.localCentre = Vec3(0, 0, 0);
}

void FaceColours(const ostrel::PlyDocument& document, const ostrel::PlyElementInfo& faces,
                 const pObject& main, DrawExtras& extras) {
  const ostrel::PlyScalarView components[3] = {document.Scalar(faces.name, "red"),
                                               document.Scalar(faces.name, "green"),
                                               document.Scalar(faces.name, "blue")};
  // One component is enough to colour the faces; with none, faceColours stays empty.
  if (!components[0].ok() && !components[1].ok() && !components[2].ok()) return;
  const std::size_t read = std::size_t(faces.read);
  for (const ostrel::PlyScalarView& c : components)
    if (c.ok() && c.size() != read) return;
  auto component = [&](int k, std::size_t f) {
    return components[k].ok() ? float(components[k].Double(f) / ColourScale(components[k].type())) : 0.0f;
  };
  // Sized by the object's faces rather than the element's instances, because strip triangles may
  // follow. With 100 instances and 120 faces, faces 0 to 99 take their own colours and 100 to 119
  // their material's.
  extras.faceColours.resize(std::size_t(main.faces.CountItems()));
  for (std::size_t f = 0; f < extras.faceColours.size(); ++f) {
    // FaceElementOf has checked that instance f made face f, which is what lets one index serve
    // both.
    if (f < read) {
      extras.faceColours[f] = pColour(component(0, f), component(1, f), component(2, f));
    } else {
      const pMaterial* material = main.faces[std::int32_t(f)]->material;
      extras.faceColours[f] =
          material ? pColour(material->colour2.red, material->colour2.green, material->colour2.blue)
                   : pColour(1, 1, 1);
    }
  }
}

void PointColours(const ostrel::PlyDocument& document, const ostrel::PlyElementInfo& vertices,
                  const ViewChoices& view, PointColoursFor use, DrawExtras& extras, std::string& error) {
  const std::size_t n = std::size_t(extras.object->vertices->CountItems());
  // Looked up even when a property is asked for, because SplatsOnly needs to know whether the
  // cloud is a capture.
  const std::optional<SplatColumns> splats = FindSplats(document, vertices);
  if (!view.colourBy.empty()) {
    const ScalarColouring colouring = ScalarColouring::Of(document, vertices, view.colourBy, view.colourRange);
    // Tested before `use` is considered, so a property that cannot be shown is reported even where
    // its colours would not be made.
    if (!colouring.ok()) {
      error = colouring.error();
      return;
    }
    if (colouring.size() != n || (use == PointColoursFor::SplatsOnly && !splats)) return;
    extras.pointColours.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      const MapColour c = colouring.Colour(i);
      extras.pointColours[i] = pColour(float(c.red) / 255, float(c.green) / 255, float(c.blue) / 255);
    }
    // Returns without filling pointOpacity, so a capture coloured by a property carries no opacity
    // per splat.
    return;
  }
  if (!splats || splats->size() != n) return;
  extras.pointColours.resize(n);
  extras.pointOpacity.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    extras.pointColours[i] = splats->BaseColour(i);
    extras.pointOpacity[i] = splats->Opacity(i);
  }
}

}  // namespace

DrawExtras DrawExtrasOf(const pScene& scene, const ViewChoices& view, PointColoursFor use, std::string& error) {
  DrawExtras extras;
  if (!scene.document) return extras;
  // The first object named "main" ends the search.
  for (std::int32_t i = 0; i < scene.objects.CountItems() && !extras.object; ++i)
    if (scene.objects[i]->name == "main") extras.object = scene.objects[i];
  if (!extras.object) return extras;
  const ostrel::PlyDocument& document = *scene.document;
  // The columns are read by point number, so they are used only when the element's instances match
  // the object's vertices in number.
  if (const ostrel::PlyElementInfo* vertices = VertexElementOf(document, *extras.object)) {
    LocalPoints(document, *vertices, *extras.object, extras);
    PointColours(document, *vertices, view, use, extras, error);
  } else if (!view.colourBy.empty()) {
    error = "the file has no vertex element whose points the scene holds";
  }
  // Colours per vertex take precedence, and testing them first also spares FaceElementOf its walk
  // over the faces.
  if (!extras.object->colours)
    if (const ostrel::PlyElementInfo* faces = FaceElementOf(document, *extras.object))
      FaceColours(document, *faces, *extras.object, extras);
  return extras;
}
