// ostrel's HTML page - text from the input made safe to place in HTML text and attribute values.
#pragma once

#include <string>
#include <string_view>

// `& < > " '` become `&amp; &lt; &gt; &quot; &#39;`; control characters
// other than tab and newline (C0, DEL and C1) become U+FFFD, and so does
// each byte that is not part of a well-formed UTF-8 sequence, so the result
// is valid UTF-8 whatever the input. Everything else is kept byte for byte.
std::string EscapeHtml(std::string_view text);
