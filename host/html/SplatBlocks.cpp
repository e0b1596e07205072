// ostrel's HTML page - a Gaussian-splatting capture as the viewer draws it: each splat's colour and opacity,
// and the shape of its Gaussian in the page's world.
#include "SplatBlocks.h"

#include <cmath>

#include "ColourByte.h"
#include "DocumentFaces.h"
#include "WorkerThreads.h"

namespace {

// Turns the columns of a Gaussian-splatting capture into two flat arrays for the page, four bytes
// of colour and opacity and six floats of covariance per splat, and into the JSON entry that
// refers to them. AddSplatBlocks runs the whole path: SplatsOf finds the columns or ends it with
// an empty entry, MakeSplatBlocks fills the arrays on worker threads, and SplatJson hands them to
// the caller's block writer. The JSON carries block numbers and counts, not the data.
constexpr std::size_t kChunk = std::size_t(1) << 16;  // splats a thread takes at a time

// R diag(s)^2 R^T of the unit quaternion q (w, x, y, z) and the scales s,
// its six distinct terms; all 0 when one is not finite.
void Covariance(const float q[4], const double s[3], float out[6]) {
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                          {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                          {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
  const double s2[3] = {s[0] * s[0], s[1] * s[1], s[2] * s[2]};
  auto term = [&](int i, int j) {
    return r[i][0] * r[j][0] * s2[0] + r[i][1] * r[j][1] * s2[1] + r[i][2] * r[j][2] * s2[2];
  };
  // The matrix is symmetric, so its upper triangle is enough: no rotation with scales 1, 2, 3
  // gives 1, 0, 0, 4, 0, 9.
  const double terms[6] = {term(0, 0), term(0, 1), term(0, 2), term(1, 1), term(1, 2), term(2, 2)};
  bool finite = true;
  for (int k = 0; k < 6; ++k) {
    out[k] = float(terms[k]);
    // Tested after narrowing, as a term finite in double can still overflow to infinity in float.
    finite = finite && std::isfinite(out[k]);
  }
  if (!finite)
    for (int k = 0; k < 6; ++k) out[k] = 0;
}

}  // namespace

std::optional<SplatColumns> SplatsOf(const pScene& scene, const pObject& object) {
  if (!scene.document || !object.vertices) return std::nullopt;
  const ostrel::PlyElementInfo* vertices = VertexElementOf(*scene.document, object);
  if (!vertices) return std::nullopt;
  std::optional<SplatColumns> splats = FindSplats(*scene.document, *vertices);
  // Splats and vertices share one index later, so a differing count would pair colours with the
  // wrong splats.
  if (splats && splats->size() != std::size_t(object.vertices->CountItems())) return std::nullopt;
  return splats;
}

SplatBlocks MakeSplatBlocks(const SplatColumns& splats, float fitScale, const pColour* colours,
                            unsigned threads, const std::vector<std::uint32_t>* kept) {
  SplatBlocks blocks;
  const std::size_t n = kept ? kept->size() : splats.size();
  blocks.colours.resize(4 * n);
  blocks.covariance.resize(6 * n);
  blocks.restTerms = splats.restTerms;
  // Rounded up so the last, shorter piece is included: 70000 splats make two pieces, the second
  // from 65536 to 70000. Each piece writes its own range of arrays already sized, so no lock is
  // needed.
  ForEachPiece((n + kChunk - 1) / kChunk, threads, [&](std::size_t piece) {
    const std::size_t from = piece * kChunk, to = std::min(n, from + kChunk);
    for (std::size_t j = from; j < to; ++j) {
      // Output goes to place j but is read from splat i, so `colours` must cover the whole capture
      // even when `kept` picks a few.
      const std::size_t i = kept ? (*kept)[j] : j;
      const pColour c = colours ? colours[i] : splats.BaseColour(i);
      std::uint8_t* rgba = &blocks.colours[4 * j];
      rgba[0] = ColourByte(c.red);
      rgba[1] = ColourByte(c.green);
      rgba[2] = ColourByte(c.blue);
      rgba[3] = ColourByte(splats.Opacity(i));
      float q[4];
      splats.Rotation(i, q);
      const Vec3 scale = splats.Scale(i);
      const double s[3] = {double(scale.x) * fitScale, double(scale.y) * fitScale,
                           double(scale.z) * fitScale};
      Covariance(q, s, &blocks.covariance[6 * j]);
    }
  });
  return blocks;
}

std::string SplatJson(const SplatBlocks& blocks, const AddPageBlock& addBlock) {
  const std::size_t n = blocks.size();
  // Separate statements fix the numbering, colours before covariance; operands of + may be
  // evaluated in either order.
  const std::size_t colours = addBlock(blocks.colours.data(), blocks.colours.size());
  const std::size_t covariance = addBlock(blocks.covariance.data(), blocks.covariance.size() * sizeof(float));
  return ",\n     \"splats\": {\"count\": " + std::to_string(n) +
         ", \"restTerms\": " + std::to_string(blocks.restTerms) +
         ",\n      \"colours\": {\"block\": " + std::to_string(colours) +
         ", \"type\": \"uint8\", \"count\": " + std::to_string(4 * n) +
         "},\n      \"covariance\": {\"block\": " + std::to_string(covariance) +
         ", \"type\": \"float32\", \"count\": " + std::to_string(6 * n) + "}}";
}

std::string AddSplatBlocks(std::vector<SplatBlocks>& captures, const pScene& scene, const pObject& object,
                           float fitScale, const pColour* colours, const std::vector<std::uint32_t>* kept,
                           unsigned threads, const AddPageBlock& addBlock) {
  const std::optional<SplatColumns> splats = SplatsOf(scene, object);
  if (!splats) return "";
  // Stored before SplatJson runs, so the bytes passed to `addBlock` belong to the caller's list
  // and not to a local that ends here.
  captures.push_back(MakeSplatBlocks(*splats, fitScale, colours, threads, kept));
  return SplatJson(captures.back(), addBlock);
}

std::string SplatPanelText(const SplatBlocks& blocks) {
  std::string text = std::to_string(blocks.size()) + " Gaussian splats";
  if (blocks.restTerms) text += "; view-dependent colour (f_rest_*) not drawn";
  return text;
}
