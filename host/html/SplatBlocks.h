// ostrel's HTML page - a Gaussian-splatting capture as the viewer draws it: each splat's colour and opacity,
// and the shape of its Gaussian in the page's world.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "SplatLayout.h"
#include "pColour.h"
#include "pObject.h"
#include "pScene.h"

// What the page holds of the splats (see PAGE.md), one entry per vertex of
// the object, in the vertices' order.
struct SplatBlocks {
  // r, g, b, opacity per splat, 0 to 1 mapped to 0 to 255 (rounded,
  // clamped): the base colour (or the colours given in its place) and the
  // opacity, not premultiplied.
  std::vector<std::uint8_t> colours;
  // The 3-D covariance per splat, xx xy xz yy yz zz, in the fitted world's
  // units squared: R diag(s)^2 R^T with s the scales times the fit's scale
  // and R the rotation. All 0 when a term is not finite (the splat is then
  // drawn as a dot).
  std::vector<float> covariance;
  std::size_t restTerms = 0;  // f_rest_* properties of the file, not drawn

  std::size_t size() const { return colours.size() / 4; }
};

// The splat columns of the scene's object when its vertex element is a
// Gaussian-splatting capture of one splat per vertex; none otherwise (or
// when the scene came without a document).
std::optional<SplatColumns> SplatsOf(const pScene& scene, const pObject& object);

// The blocks of the capture's splats on `threads` threads (0: one per
// hardware thread), fitted by `fitScale`; `colours`, when not null, one per
// splat in place of the base colours. With `kept`, the blocks of those
// splats alone, in its order (a large capture's subsample; each index below
// the splats' count). Throws std::bad_alloc.
SplatBlocks MakeSplatBlocks(const SplatColumns& splats, float fitScale, const pColour* colours = nullptr,
                            unsigned threads = 0, const std::vector<std::uint32_t>* kept = nullptr);

// Gives each block to `addBlock`, which returns its number; the object's
// "splats" entry of the page's JSON, its text from the comma on.
using AddPageBlock = std::function<std::size_t(const void* bytes, std::size_t size)>;
std::string SplatJson(const SplatBlocks& blocks, const AddPageBlock& addBlock);

// The page's splats of the scene's object, when it is a capture: its blocks
// appended to `captures` (which keeps them while the page is written) and
// given to `addBlock`; its JSON entry as SplatJson's, "" when the object is
// no capture. `colours` and `kept` as MakeSplatBlocks's.
std::string AddSplatBlocks(std::vector<SplatBlocks>& captures, const pScene& scene, const pObject& object,
                           float fitScale, const pColour* colours, const std::vector<std::uint32_t>* kept,
                           unsigned threads, const AddPageBlock& addBlock);

// What the panel says of the capture: its splats, and what of them is not drawn.
std::string SplatPanelText(const SplatBlocks& blocks);
