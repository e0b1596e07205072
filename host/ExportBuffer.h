// ostrel - an exported file's bytes, gathered in a fixed buffer and handed to the stream in large blocks.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Writers put their text and records straight into the buffer through
// Room/Advance (or the Put... helpers below), so that a line costs no call
// into the stream. The stream is not closed here.
class ExportBuffer {
public:
  static constexpr std::size_t kSize = 1 << 16;

  explicit ExportBuffer(std::FILE* stream) : out(stream) {}
  ExportBuffer(const ExportBuffer&) = delete;
  ExportBuffer& operator=(const ExportBuffer&) = delete;

  // Where to write the next `bytes` bytes (at most kSize), the buffer being
  // handed to the stream first when it has fewer free. Advance(end) then
  // keeps what was written up to `end`.
  char* Room(std::size_t bytes) {
    if (kSize - used < bytes) Flush();
    return data + used;
  }
  void Advance(const char* end) { used = std::size_t(end - data); }

  // Text of any length.
  void Text(const char* text, std::size_t length) {
    while (length > 0) {
      const std::size_t piece = length < kSize ? length : kSize;
      std::memcpy(Room(piece), text, piece);
      used += piece;
      text += piece;
      length -= piece;
    }
  }
  void Text(const char* text) { Text(text, std::strlen(text)); }

  // Hands what is left to the stream and flushes it. False when the stream
  // has reported a write error, now or earlier.
  bool Finish() {
    Flush();
    return std::fflush(out) == 0 && !std::ferror(out);
  }

private:
  void Flush() {
    if (used > 0) std::fwrite(data, 1, used, out);
    used = 0;
  }

  std::FILE* out;
  std::size_t used = 0;
  char data[kSize];
};

// Room for the text of one float or one integer.
constexpr std::size_t kFloatText = 16;
constexpr std::size_t kIntegerText = 21;

// Writes at `at` and moves it past the text: the shortest text that reads
// back to the same float (std::to_chars; "nan", "-nan", "inf", "-inf" for
// the values that have no digits, NaN payloads aside).
inline void PutFloat(char*& at, float value) {
  at = std::to_chars(at, at + kFloatText, value).ptr;
}
inline void PutInteger(char*& at, std::int64_t value) {
  at = std::to_chars(at, at + kIntegerText, value).ptr;
}
