// Parser framework - gzip members held whole in memory, decoded at once (libdeflate) into a stream's store.
#pragma once

#include <cstddef>

#include "KAVstreamStore.h"

// Decodes the whole gzip members at the start of a compressed file that is
// held in memory, each in one call into the store, which is about twice as
// fast as inflating it piece by piece. It stops before a member that it
// cannot decode so (one that is damaged or cut short, or would take more
// memory than its compressed size can stand for) and before anything that
// is not a member: the piecewise decoder takes over there and finds what
// is wrong and what can still be kept.
class KAVgzipWholeDecoder {
public:
  // Returns how many bytes of `in` the members it decoded took.
  static std::size_t DecodeMembers(const unsigned char* in, std::size_t n, KAVstreamStore& store);
};
