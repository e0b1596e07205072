// ostrel - what a PLY file's header declares (format, comments, elements, properties), for the reports.
#include "FileHeader.h"

#include <algorithm>

namespace {

// Turns the text of a PLY header into lists of comments, obj_info lines and elements with their
// properties. The parser walks the text line by line, splits each line into words that are views
// into that text, and copies what it keeps into strings. Lines it does not recognise are passed
// over, and limits on bytes and items bound the work.
constexpr std::string_view kBlanks = " \t\r\v\f";

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = line.find_first_not_of(kBlanks);
  while (at != std::string_view::npos) {
    // The last word has no blank after it: npos is brought down to the line's size.
    const std::size_t end = std::min(line.find_first_of(kBlanks, at), line.size());
    words.push_back(line.substr(at, end - at));
    at = line.find_first_not_of(kBlanks, end);
  }
  return words;
}

// The line after its first word and the blanks that follow it.
std::string Rest(std::string_view line, std::string_view keyword) {
  // The keyword is the line's first word, so the first match is the word itself. Blanks inside the
  // rest stay: "comment  a  b" gives "a  b".
  std::size_t at = line.find(keyword) + keyword.size();
  at = line.find_first_not_of(kBlanks, at);
  return at == std::string_view::npos ? std::string() : std::string(line.substr(at));
}

}  // namespace

FileHeader ParseFileHeader(std::string_view text) {
  FileHeader header;
  if (text.size() > FileHeader::kMaxBytes) text = text.substr(0, FileHeader::kMaxBytes);
  std::size_t items = 0, at = 0;
  bool first = true;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    // Words would drop the '\r' as a blank, but Rest would keep it at a comment's end.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string_view> words = Words(line);
    if (first) {
      if (words.size() != 1 || words[0] != "ply") return header;
      header.ply = true;
      first = false;
      continue;
    }
    if (words.empty()) continue;
    const std::string_view keyword = words[0];
    if (keyword == "end_header" && words.size() == 1) return header;
    if (keyword == "format") {
      // The first format line with a value wins.
      if (header.format.empty() && words.size() >= 2) {
        header.format = std::string(words[1]);
        if (words.size() >= 3) header.version = std::string(words[2]);
      }
      continue;
    }
    const bool comment = keyword == "comment", objInfo = keyword == "obj_info";
    const bool element = keyword == "element" && words.size() >= 3;
    // A property joins the latest element, so one must exist before back() is called. "property
    // list uchar int idx" has five words: name words[4], item type words[3], count type words[2].
    const bool property = keyword == "property" && !header.elements.empty() &&
                          words.size() >= (words.size() > 1 && words[1] == "list" ? 5u : 3u);
    if (!comment && !objInfo && !element && !property) continue;
    // Tested only when another item turns up, so a header of exactly kMaxItems items is not cut.
    if (items == FileHeader::kMaxItems) {
      header.cut = true;
      return header;
    }
    ++items;
    if (comment)
      header.comments.push_back(Rest(line, keyword));
    else if (objInfo)
      header.objInfo.push_back(Rest(line, keyword));
    else if (element)
      header.elements.push_back({std::string(words[1]), std::string(words[2]), {}});
    else if (words[1] == "list")
      header.elements.back().properties.push_back(
          {std::string(words[4]), std::string(words[3]), std::string(words[2])});
    else
      header.elements.back().properties.push_back({std::string(words[2]), std::string(words[1]), {}});
  }
  // No end_header within the text: what it had is shown, marked as cut.
  header.cut = header.ply;
  return header;
}
