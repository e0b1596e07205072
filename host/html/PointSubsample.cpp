// ostrel's HTML page - the points a page of a very large cloud keeps: a uniform subsample, the same on
// every run.
#include "PointSubsample.h"

namespace {

// A well-mixed 64-bit hash (the finaliser of SplitMix64).
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

std::vector<std::uint32_t> UniformSubsample(std::size_t count, std::size_t kept) {
  if (kept > count) kept = count;
  std::vector<std::uint32_t> indices(kept);
  for (std::size_t run = 0; run < kept; ++run) {
    // Run k is [k * count / kept, (k + 1) * count / kept), never empty.
    const std::uint64_t first = std::uint64_t((unsigned __int128)run * count / kept);
    const std::uint64_t end = std::uint64_t((unsigned __int128)(run + 1) * count / kept);
    indices[run] = std::uint32_t(first + Mix(run) % (end - first));
  }
  return indices;
}
