// Parser framework - the decoder of a compressed input, chosen by the bytes the input starts with.
#include "KAVstreamDecoder.h"

#include "KAVgzipDecoder.h"
#include "KAVzstdDecoder.h"

KAVstreamDecoder::~KAVstreamDecoder() = default;

bool KAVstreamDecoder::WriteInPlace(unsigned char*, std::size_t) { return false; }

std::uint64_t KAVstreamDecoder::DeclaredSize(const unsigned char*, std::size_t) const { return 0; }

std::uint64_t KAVstreamDecoder::LeadingSize(const unsigned char*, std::size_t) const { return 0; }

std::unique_ptr<KAVstreamDecoder> KAVstreamDecoder::ForStart(const unsigned char* bytes, std::size_t n) {
  if (n >= 2 && bytes[0] == 0x1f && bytes[1] == 0x8b) return std::make_unique<KAVgzipDecoder>();
  if (n >= 4 && bytes[0] == 0x28 && bytes[1] == 0xb5 && bytes[2] == 0x2f && bytes[3] == 0xfd)
    return std::make_unique<KAVzstdDecoder>();
  return nullptr;
}
