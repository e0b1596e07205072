// Tests - the header outline the page's panel lists: elements with their properties, and where it stops.
#include "HeaderOutline.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// The outline as one line per element: "NAME COUNT: property, property".
std::string Lines(const HeaderOutline& outline) {
  std::string text;
  for (const HeaderElement& e : outline.elements) {
    text += e.name + " " + e.count;
    for (std::size_t k = 0; k < e.properties.size(); ++k) text += (k ? ", " : ": ") + e.properties[k];
    text += "\n";
  }
  return text + (outline.cut ? "...\n" : "");
}

TEST(HeaderOutline, ListsElementsAndPropertiesUpToTheEndOfTheHeader) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"ply\nformat ascii 1.0\ncomment x\nelement vertex 8\nproperty float x\nproperty float y\n"
       "element face 6\nproperty list uchar int vertex_indices\nend_header\nelement after 1\n",
       "vertex 8: x:float, y:float\nface 6: list uchar int vertex_indices\n"},
      {"ply\r\nelement  v\t3\r\nproperty double x\r\nend_header\r\n", "v 3: x:double\n"},
      // Not a header, or one cut off: what there is.
      {"PLY\nelement vertex 8\nend_header\n", ""},
      {"", ""},
      {"ply\nproperty float x\nelement vertex 2\nproperty float", "vertex 2\n...\n"},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(Lines(OutlineHeader(text)), lines) << text;
}

TEST(HeaderOutline, StopsAfterItsItemLimit) {
  std::string text = "ply\n";
  for (std::size_t i = 0; i < HeaderOutline::kMaxItems + 5; ++i)
    text += "element e" + std::to_string(i) + " 1\n";
  const HeaderOutline outline = OutlineHeader(text + "end_header\n");
  EXPECT_EQ(outline.elements.size(), HeaderOutline::kMaxItems);
  EXPECT_TRUE(outline.cut);
}

}  // namespace
