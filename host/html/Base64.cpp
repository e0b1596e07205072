// ostrel's HTML page - standard base64 (RFC 4648, with padding), written straight into the caller's buffer.
#include "Base64.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "WorkerThreads.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters of every 12 bits: three bytes are two look-ups. Made
// by the compiler, so that starting the program builds nothing.
struct PairTable {
  char pairs[4096][2] = {};
  constexpr PairTable() {
    for (unsigned i = 0; i < 4096; ++i) {
      pairs[i][0] = kAlphabet[i >> 6];
      pairs[i][1] = kAlphabet[i & 63];
    }
  }
};
constexpr PairTable kPairs;

// Whole groups of three bytes, `groups` of them.
void EncodeGroups(const std::uint8_t* in, std::size_t groups, char* out) {
  for (std::size_t g = 0; g < groups; ++g, in += 3, out += 4) {
    const std::uint32_t bits = std::uint32_t(in[0]) << 16 | std::uint32_t(in[1]) << 8 | in[2];
    std::memcpy(out, kPairs.pairs[bits >> 12], 2);
    std::memcpy(out + 2, kPairs.pairs[bits & 0xfff], 2);
  }
}

// Groups a thread takes at a time: 3 MiB of input.
constexpr std::size_t kGroupsPerPiece = std::size_t(1) << 20;

}  // namespace

void EncodeBase64(const void* bytes, std::size_t count, char* out, unsigned threads) {
  const auto* in = static_cast<const std::uint8_t*>(bytes);
  const std::size_t groups = count / 3;
  const std::size_t pieces = (groups + kGroupsPerPiece - 1) / kGroupsPerPiece;
  if (pieces <= 1) {
    EncodeGroups(in, groups, out);
  } else {
    ForEachPiece(pieces, threads, [&](std::size_t p) {
      const std::size_t first = p * kGroupsPerPiece, n = std::min(kGroupsPerPiece, groups - first);
      EncodeGroups(in + 3 * first, n, out + 4 * first);
    });
  }
  const std::size_t rest = count - 3 * groups;
  if (rest == 0) return;
  const std::uint8_t* tail = in + 3 * groups;
  char* end = out + 4 * groups;
  const std::uint32_t bits = std::uint32_t(tail[0]) << 16 | (rest == 2 ? std::uint32_t(tail[1]) << 8 : 0);
  end[0] = kAlphabet[bits >> 18];
  end[1] = kAlphabet[bits >> 12 & 63];
  end[2] = rest == 2 ? kAlphabet[bits >> 6 & 63] : '=';
  end[3] = '=';
}

std::string EncodeBase64(std::string_view bytes) {
  std::string text(Base64Size(bytes.size()), '\0');
  EncodeBase64(bytes.data(), bytes.size(), text.data());
  return text;
}

bool DecodeBase64(std::string_view text, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (text.size() % 4 != 0) return false;
  std::array<int, 256> value;
  value.fill(-1);
  for (int i = 0; i < 64; ++i) value[std::uint8_t(kAlphabet[i])] = i;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t at = 0; at < text.size(); at += 4) {
    const bool last = at + 4 == text.size();
    // Padding only at the very end: "xx==" or "xxx=".
    const int pad = last && text[at + 3] == '=' ? (text[at + 2] == '=' ? 2 : 1) : 0;
    std::uint32_t bits = 0;
    for (int k = 0; k < 4; ++k) {
      const int v = k >= 4 - pad ? 0 : value[std::uint8_t(text[at + std::size_t(k)])];
      if (v < 0) return false;
      bits = bits << 6 | std::uint32_t(v);
    }
    bytes.push_back(std::uint8_t(bits >> 16));
    if (pad < 2) bytes.push_back(std::uint8_t(bits >> 8));
    if (pad < 1) bytes.push_back(std::uint8_t(bits));
  }
  return true;
}
