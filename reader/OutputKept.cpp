// PLY reader - the lines behind the summary: what of the file the scene takes, and what the document holds
// beside it.
#include <string>

#include "ParserPly.h"

namespace {

// The element's properties that pass `which`, as "name p q"; empty when none
// does. An element of many is summed up by their number.
template <typename Which>
std::string Properties(const ostrel::PlyElementInfo& element, Which which) {
  constexpr std::size_t kNamedAtMost = 12;
  std::string names;
  std::size_t n = 0;
  for (const ostrel::PlyPropertyInfo& property : element.properties) {
    if (!which(property)) continue;
    if (++n <= kNamedAtMost) names += " " + property.name;
  }
  if (n == 0) return "";
  if (n > kNamedAtMost) return element.name + " " + std::to_string(n) + " properties";
  return element.name + names;
}

}  // namespace

void ParserPly::OutputKept() {
  if (!document) return;
  std::string used, held;
  for (const ostrel::PlyElementInfo& element : document->Elements()) {
    const std::string scene =
        Properties(element, [](const ostrel::PlyPropertyInfo& p) { return p.kept && p.sceneUses; });
    const std::string beside =
        Properties(element, [](const ostrel::PlyPropertyInfo& p) { return p.kept && !p.sceneUses; });
    if (!scene.empty()) used += (used.empty() ? "" : "; ") + scene;
    if (!beside.empty()) held += (held.empty() ? "" : "; ") + beside;
  }
  *output << "scene from file: " << (used.empty() ? "nothing" : used.c_str()) << endLine;
  if (!held.empty()) *output << "also kept: " << held.c_str() << endLine;
}
