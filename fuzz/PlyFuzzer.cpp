// Fuzzing - the libFuzzer entry: every input goes through FuzzOneInput.
#include <cstddef>
#include <cstdint>

#include "FuzzOneInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzOneInput(data, size);
  return 0;
}
