// ostrel's HTML page - the elements and properties a PLY file's header declares, for the page's panel.
#include "HeaderOutline.h"


namespace {

// Splits a line at runs of spaces and tabs, so neither repeated nor trailing blanks give an empty
// word. The words are views into the line and last only as long as its text.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    std::size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

}  // namespace

HeaderOutline OutlineHeader(std::string_view text) {
  HeaderOutline outline;
  if (text.size() > HeaderOutline::kMaxBytes) text = text.substr(0, HeaderOutline::kMaxBytes);
  std::size_t items = 0, at = 0;
  bool first = true, ended = false;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    // Steps past the newline; after a last line without one this lands beyond the text's size,
    // which ends the loop.
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> words = Words(line);
    if (first) {
      // The first line must be the single word ply; otherwise the result has no elements and cut
      // stays false.
      if (words.size() != 1 || words[0] != "ply") return outline;
      first = false;
      continue;
    }
    if (words.size() == 1 && words[0] == "end_header") {
      ended = true;
      break;
    }
    const bool element = words.size() == 3 && words[0] == "element";
    const bool property = words.size() >= 3 && words[0] == "property" && !outline.elements.empty();
    if (!element && !property) continue;
    // Tested before the item is added, so exactly kMaxItems can be kept and one more marks the
    // outline as cut.
    if (items == HeaderOutline::kMaxItems) {
      outline.cut = true;
      return outline;
    }
    ++items;
    if (element) {
      outline.elements.push_back({std::string(words[1]), std::string(words[2]), {}});
    } else if (words[1] == "list") {
      std::string list = "list";
      for (std::size_t k = 2; k < words.size(); ++k) list += " " + std::string(words[k]);
      outline.elements.back().properties.push_back(std::move(list));
    } else {
      // "property float x" becomes "x:float"; the list form above keeps its words in the file's
      // order.
      outline.elements.back().properties.push_back(std::string(words[2]) + ":" + std::string(words[1]));
    }
  }
  // A header cut off at the read's end (or running past kMaxBytes) shows what it had.
  if (!ended) outline.cut = !outline.elements.empty();
  return outline;
}
