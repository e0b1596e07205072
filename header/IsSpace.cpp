// Header reader - the whitespace test that separates words.
#include "IsSpace.h"

namespace ply_detail {
const std::uint8_t spaceTable[256] = {
    // 0x00 - 0x0F: \t \n \v \f \r
    0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x20: space
    1,
};
}  // namespace ply_detail
