// Body reader - walking the words of ASCII data inside the input's window.
#pragma once

#include <cstdint>
#include <cstring>

#include "KAVbinBufferedInput.h"
#include "values/ReadBinaryValue.h"
#include "header/IsSpace.h"
#include "header/DecimalScan.h"
#include "header/NumberScan.h"
#include "reader/ParserPly.h"

// Walks words in the window without consuming them, so that a reader can
// take a whole instance or, when anything is unusual, leave every byte of it
// to the word reads. Each step takes what a word read takes: the whitespace
// before a word, the word, and the one whitespace byte behind it. A step
// fails when the window ends first.
class AsciiWords {
public:
  explicit AsciiWords(const KAVbinBufferedInput& input) : p(input.Data()), end(p + input.Available()) {}
  // The words of [begin, end), a part of the window.
  AsciiWords(const char* begin, const char* end) : p(begin), end(end) {}

  // Passes over the next word.
  bool Skip() {
    SkipSpace();
    const char* const word = p;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Eight bytes at a time up to the first byte below '!', which every
    // whitespace byte is; the byte loop below settles what it is.
    while (end - p >= 8) {
      std::uint64_t bytes;
      std::memcpy(&bytes, p, sizeof bytes);
      const std::uint64_t low = (bytes - 0x2121212121212121ull) & ~bytes & 0x8080808080808080ull;
      if (low) {
        p += __builtin_ctzll(low) / 8;
        break;
      }
      p += 8;
    }
#endif
    while (p < end && !IsSpace(*p)) ++p;
    return Ended(word, p);
  }

  // Takes the next word when it spells a plain decimal number from its first
  // byte to its last, stored as the word reads store a value of the type:
  // floating-point types scan as a double, every other type as "%d" does.
  template <typename Number>
  bool Read(std::int32_t type, Number& value) {
    SkipSpace();
    const char* const word = p;
    const char* stop;
    Number scanned;
    if (type == TOKEN_FLOAT || type == TOKEN_DOUBLE) {
      double real;
      stop = ScanDecimalDouble(p, end, real);
      if (stop) binary_value::Store(scanned, real);
    } else {
      std::int32_t integer;
      stop = ScanDecimalInt32(p, end, integer);
      if (stop) binary_value::Store(scanned, std::int64_t(integer));
    }
    // A word longer than tokenText holds is scanned as the part it keeps.
    if (!stop || stop - word > ParserPly::kTokenCapacity) return false;
    p = stop;
    if (!Ended(word, p)) return false;
    value = scanned;
    return true;
  }

  // Takes the words of an index list in its commonest layout, as Read
  // takes them word by word when the count and the items read as "%d"
  // reads them: a count of one digit, then that many indices of one to
  // seven digits without a sign, every word ended by one whitespace byte,
  // all within the next kListReach bytes. False, with nothing taken, for
  // any other layout (two whitespace bytes in a row, a sign, a longer
  // word, or the text's end too near): Read then takes the words one by
  // one. `indices` has room for nine.
  static constexpr std::ptrdiff_t kListReach = 96;
  bool ReadShortIndexList(std::int32_t* indices, std::int32_t& count) {
    if (!decimal_scan::kEightAtOnce) return false;
    const char* q = p;
    while (q < end && IsSpace(*q)) ++q;
    // Nine indices of seven digits and their ends fit in the reach.
    if (end - q < kListReach || !decimal_scan::IsDigit(q[0]) || !IsSpace(q[1])) return false;
    const std::int32_t n = q[0] - '0';
    q += 2;
    std::int32_t length = 1;
    for (std::int32_t i = 0; i < n; ++i) {
      std::uint64_t value;
      length = decimal_scan::EightDigits(q, value);
      if (length == 0 || length == 8 || !IsSpace(q[length])) return false;
      indices[i] = std::int32_t(value);
      q += length + 1;
    }
    count = n;
    lastLength = length;
    lastEnd = q[-1];
    p = q;
    return true;
  }

  // The bytes walked, and the last word's kept length and the whitespace
  // byte behind it.
  const char* Position() const { return p; }
  // The end of the text walked: bytes before it may be read.
  const char* End() const { return end; }
  std::int32_t LastLength() const { return lastLength; }
  char LastEnd() const { return lastEnd; }

private:
  void SkipSpace() {
    while (p < end && IsSpace(*p)) ++p;
  }
  // A word that ends at whitespace inside the window: that byte is taken too.
  bool Ended(const char* word, const char* at) {
    if (at == end || !IsSpace(*at)) return false;
    const std::ptrdiff_t length = at - word;
    lastLength = std::int32_t(length < ParserPly::kTokenCapacity ? length : ParserPly::kTokenCapacity);
    lastEnd = *at;
    p = at + 1;
    return true;
  }

  const char* p;
  const char* end;
  std::int32_t lastLength = 0;
  char lastEnd = 0;
};
