// Tests - the points a page of a very large cloud keeps: exactly as many as asked, one from each even run of
// the file's order, the same on every call.
#include "PointSubsample.h"

#include <gtest/gtest.h>

namespace {

TEST(PointSubsample, OneIndexFromEachEvenRunAscendingAndTheSameEachTime) {
  const std::size_t cases[][2] = {{20000000, 5000000}, {5000001, 5000000}, {1000, 3}, {7, 7}, {5, 9}, {0, 4}};
  for (const auto& c : cases) {
    const std::size_t count = c[0], kept = std::min(c[0], c[1]);
    const std::vector<std::uint32_t> indices = UniformSubsample(count, c[1]);
    ASSERT_EQ(indices.size(), kept) << count;
    for (std::size_t k = 0; k < kept; ++k) {
      // Run k is [k * count / kept, (k + 1) * count / kept).
      ASSERT_GE(indices[k], k * count / kept) << count << " " << k;
      ASSERT_LT(indices[k], (k + 1) * count / kept) << count << " " << k;
    }
    EXPECT_EQ(UniformSubsample(count, c[1]), indices);
  }
  // Not a stride: the places within the runs differ.
  const std::vector<std::uint32_t> quarter = UniformSubsample(400, 100);
  std::size_t atRunStart = 0;
  for (std::size_t k = 0; k < quarter.size(); ++k) atRunStart += quarter[k] == 4 * k;
  EXPECT_LT(atRunStart, 50u);
}

}  // namespace
