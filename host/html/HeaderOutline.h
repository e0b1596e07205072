// ostrel's HTML page - the elements and properties a PLY file's header declares, for the page's panel.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct HeaderElement {
  std::string name, count;              // as the file spells them
  std::vector<std::string> properties;  // "x:float", "list uchar int vertex_indices"
};

// What a header declares, as text to show (never checked: the reader has
// its own say on the file). `cut` when the outline stops short: more items
// than kMaxItems, or no end_header within kMaxBytes.
struct HeaderOutline {
  static constexpr std::size_t kMaxBytes = std::size_t(1) << 20;
  static constexpr std::size_t kMaxItems = 10000;  // elements and properties together

  std::vector<HeaderElement> elements;
  bool cut = false;
};

// The outline of the header at the start of `text`, which begins "ply"; no
// elements when it does not. Lines other than "element NAME COUNT" and
// "property ..." are passed over, as are properties before any element.
HeaderOutline OutlineHeader(std::string_view text);
