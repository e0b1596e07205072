// Tests - input text escaped for the page: markup, quotes, control bytes and bytes that are not UTF-8.
#include "HtmlText.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(HtmlText, EscapesMarkupAndReplacesWhatIsNotTextWithTheReplacementCharacter) {
  const std::string fffd = "\xEF\xBF\xBD";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"cube.ply", "cube.ply"},
      {"<script>alert(1)</script>.ply", "&lt;script&gt;alert(1)&lt;/script&gt;.ply"},
      {"a \"b\" 'c' & d", "a &quot;b&quot; &#39;c&#39; &amp; d"},
      {"&amp;", "&amp;amp;"},
      {"tab\tand\nnewline", "tab\tand\nnewline"},
      {std::string("nul\0cr\rbell\a\x1b\x7f", 14), "nul" + fffd + "cr" + fffd + "bell" + fffd + fffd + fffd},
      // UTF-8 kept as it is: 2, 3 and 4 bytes.
      {"caf\xC3\xA9 \xE2\x80\xA6 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x80\xA6 \xF0\x9F\x98\x80"},
      // C1 controls, a lone continuation byte, a cut sequence, an overlong
      // form, a surrogate, past U+10FFFF, a byte no sequence starts with.
      {"\xC2\x85", fffd},
      {"a\x80z", "a" + fffd + "z"},
      {"\xE2\x80", fffd + fffd},
      {"\xC0\xAF", fffd + fffd},
      {"\xED\xA0\x80", fffd + fffd + fffd},
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"\xFF<", fffd + "&lt;"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(EscapeHtml(text), escaped) << text;
}

}  // namespace
