// ostrel's views - a Gaussian-splatting capture: finding its columns among the vertex properties.
#include "SplatLayout.h"

#include <string>

std::optional<SplatColumns> FindSplats(const ostrel::PlyDocument& document, const ostrel::PlyElementInfo& vertices) {
  SplatColumns splats;
  bool whole = true;
  // Fills one column and lowers `whole` for good if it is absent, not held or of the wrong length,
  // so a single test after the last call covers them all.
  auto take = [&](ostrel::PlyScalarView& view, const std::string& name) {
    view = document.Scalar(vertices.name, name);
    whole = whole && view.ok() && view.size() == std::size_t(vertices.read);
  };
  for (int k = 0; k < 3; ++k) {
    take(splats.dc[k], "f_dc_" + std::to_string(k));
    take(splats.scale[k], "scale_" + std::to_string(k));
  }
  for (int k = 0; k < 4; ++k) take(splats.rotation[k], "rot_" + std::to_string(k));
  take(splats.opacity, "opacity");
  if (!whole) return std::nullopt;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  for (const ostrel::PlyPropertyInfo& property : vertices.properties)
    if (property.name.rfind("f_rest_", 0) == 0) ++splats.restTerms;
  return splats;
}
