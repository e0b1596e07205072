// ostrel - what a PLY file's header declares (format, comments, elements, properties), for the reports.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One property line: "property float x", "property list uchar int vertex_indices".
struct DeclaredProperty {
  std::string name;
  std::string type;       // the value type, of the items for a list, as spelled
  std::string countType;  // a list's count type as spelled; empty for a scalar
};

struct DeclaredElement {
  std::string name;
  std::string count;  // as spelled: never checked here
  std::vector<DeclaredProperty> properties;
};

// The header as text, never checked: the reader has its own say on the file,
// and this is only shown beside what it read. Words are split on whitespace,
// and lines end at a line feed (a carriage return before it is dropped).
struct FileHeader {
  static constexpr std::size_t kMaxBytes = std::size_t(1) << 20;
  static constexpr std::size_t kMaxItems =
      10000;  // comments, obj_info lines, elements and properties together

  bool ply = false;                            // the first line is "ply"
  std::string format, version;                 // of the first "format" line, as spelled; empty without one
  std::vector<std::string> comments, objInfo;  // the text after the keyword and its blanks
  std::vector<DeclaredElement> elements;
  // The header stops short of "end_header" here: more items than kMaxItems,
  // no end_header within kMaxBytes, or the input ends first.
  bool cut = false;
};

// The header at the start of `text`; ply false and nothing else when its
// first line is not "ply". Properties before any element are passed over.
FileHeader ParseFileHeader(std::string_view text);
