// Tests - seeded random choices for the tests that generate files.
#pragma once

#include <cstddef>
#include <random>

using Random = std::mt19937;

// A number from 0 to below - 1.
inline int Pick(Random& random, int below) {
  return std::uniform_int_distribution<int>(0, below - 1)(random);
}
// True in `percent` cases of a hundred.
inline bool Chance(Random& random, int percent) { return Pick(random, 100) < percent; }
// One of the items, each as likely.
template <typename T, std::size_t N>
const T& PickOf(Random& random, const T (&items)[N]) {
  return items[Pick(random, int(N))];
}
