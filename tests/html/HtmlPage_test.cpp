// Tests - what the page embeds of a cloud's vertex properties: one block of a byte per point for each, the
// colour maps, the names in the panel's choice escaped, and the property --colour-by starts with.
#include "HtmlPage.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "DrawExtrasOf.h"
#include "support/MemoryReader.h"

namespace {

// The page of a three-point cloud with a measure, a property whose name is markup, and a splat term.
std::string PageOf(const ViewChoices& view) {
  const std::string text =
      "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
      "property float intensity\nproperty uchar <b>\nproperty float f_dc_0\nend_header\n"
      "0 0 0 1 4 0\n1 0 0 2 5 0\n0 1 0 3 4 0\n";
  MemoryReader in(text);
  EXPECT_EQ(in.reader.Parse(), 0);
  const pScene& scene = *static_cast<pScene*>(in.reader.result);
  std::string error;
  DrawExtras extras = DrawExtrasOf(scene, view, PointColoursFor::SplatsOnly, error);
  EXPECT_EQ(error, "");
  const HtmlPage page(scene, "cloud.ply", HeaderOutline(), 1, std::move(extras), view);
  char* data = nullptr;
  std::size_t size = 0;
  std::FILE* out = ::open_memstream(&data, &size);
  EXPECT_TRUE(page.Write(out));
  std::fclose(out);
  std::string written(data, size);
  std::free(data);
  return written;
}

TEST(HtmlPage, CloudPropertiesAreEmbeddedWithTheirMapsAndOfferedByEscapedName) {
  const std::string page = PageOf(ViewChoices());
  EXPECT_NE(page.find("\"colourBy\": -1"), std::string::npos);
  EXPECT_NE(page.find("\"colourMaps\": [[68, 1, 84, "), std::string::npos);  // viridis's first step
  // Blocks 0 and 1 are the points and the (no) triangles; the properties follow.
  EXPECT_NE(page.find("{\"object\": 0, \"block\": 2, \"type\": \"uint8\", \"count\": 3, \"map\": 0"),
            std::string::npos);
  EXPECT_NE(page.find("{\"object\": 0, \"block\": 3, \"type\": \"uint8\", \"count\": 3, \"map\": 1, "
                      "\"values\": [4, 5]}"),
            std::string::npos);
  // Labels 4 5 4 are the bytes 0 1 0: "AAEA" in base64.
  EXPECT_NE(page.find("id=\"ostrel-data-3\">AAEA</script>"), std::string::npos);
  EXPECT_NE(page.find("<option value=\"-1\">file colours</option><option value=\"0\">intensity</option>"
                      "<option value=\"1\">&lt;b&gt;</option></select>"),
            std::string::npos);
  EXPECT_EQ(page.find("<b>"), std::string::npos);
  EXPECT_EQ(page.find("f_dc_0</option>"), std::string::npos);
  EXPECT_NE(page.find("\"up\": \"y\""), std::string::npos);
  EXPECT_NE(page.find("\"spacing\": "), std::string::npos);
}

TEST(HtmlPage, ColourByAndUpChooseHowThePageStarts) {
  ViewChoices view;
  view.colourBy = "f_dc_0";
  view.up = UpAxis::MinusZ;
  const std::string page = PageOf(view);
  EXPECT_NE(page.find("\"colourBy\": 0"), std::string::npos);
  EXPECT_NE(page.find("<option value=\"0\" selected>f_dc_0</option>"), std::string::npos);
  EXPECT_NE(page.find("\"up\": \"-z\""), std::string::npos);
  EXPECT_NE(page.find("<option selected>-z</option>"), std::string::npos);
}

}  // namespace
