// ostrel's HTML page - standard base64 (RFC 4648, with padding), written straight into the caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The characters that `bytes` bytes encode to: four for every three or part of three.
constexpr std::size_t Base64Size(std::size_t bytes) { return (bytes + 2) / 3 * 4; }

// Encodes the bytes into out[0, Base64Size(bytes)), on `threads` threads (0:
// one per hardware thread; small inputs take one).
void EncodeBase64(const void* bytes, std::size_t count, char* out, unsigned threads = 1);
std::string EncodeBase64(std::string_view bytes);

// Decodes padded base64; false for text that is not (a length that is not
// a multiple of four, a character outside the alphabet, misplaced padding).
bool DecodeBase64(std::string_view text, std::vector<std::uint8_t>& bytes);
