// ostrel's HTML page - the viewer's script and style, embedded at build time (cmake/EmbedText.cmake).
#pragma once

#include <string_view>

// host/html/viewer.js and viewer.css, byte for byte.
std::string_view ViewerScript();
std::string_view ViewerStyle();
// The Content-Security-Policy source that allows the script: "sha256-" and
// the base64 of the SHA-256 digest of ViewerScript().
std::string_view ViewerScriptHash();
