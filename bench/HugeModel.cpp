// huge_model - the vertices-only binary PLY file of bench/huge_file_run.sh, larger than 4 GiB, and its
// bounds.
//
// Vertex i is (i mod 1000, i / 1000 mod 1000, i / 1000000), all exact in a
// float, and the last vertex has x = -1: the largest z and the smallest x lie
// only in the last part of the file, past 4 GiB for 400,000,000 vertices, so
// a reader that wraps its offsets or counts at 32 bits reports other bounds.
// Standard output gets the count and the bounds in the form of ostrel's
// summary ("bounds (x, y, z) to (x, y, z)").
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr std::int64_t kBlockVertices = std::int64_t(1) << 20;  // 12 MiB per write

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t done = write(fd, data, size);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    data += done, size -= std::size_t(done);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: huge_model FILE VERTICES\n");
    return 2;
  }
  const char* path = argv[1];
  char* stop = nullptr;
  const std::int64_t vertices = std::strtoll(argv[2], &stop, 10);
  if (*stop || vertices < 1 || vertices > (1ll << 40)) {
    std::fprintf(stderr, "huge_model: a vertex count from 1 to 2^40, not %s\n", argv[2]);
    return 2;
  }
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "huge_model: %s: %s\n", path, std::strerror(errno));
    return 1;
  }
  const std::string header = "ply\nformat binary_little_endian 1.0\ncomment huge_model\nelement vertex " +
                             std::to_string(vertices) +
                             "\nproperty float x\nproperty float y\nproperty float z\nend_header\n";
  bool good = WriteAll(fd, header.data(), header.size());

  float low[3] = {0, 0, 0}, high[3] = {0, 0, 0};
  std::unique_ptr<float[]> block(new float[std::size_t(3 * kBlockVertices)]);
  for (std::int64_t first = 0; good && first < vertices; first += kBlockVertices) {
    const std::int64_t count = std::min(kBlockVertices, vertices - first);
    for (std::int64_t k = 0; k < count; ++k) {
      const std::int64_t i = first + k;
      float* point = block.get() + 3 * k;
      point[0] = i == vertices - 1 ? -1.0f : float(i % 1000);
      point[1] = float(i / 1000 % 1000);
      point[2] = float(i / 1000000);
      for (int axis = 0; axis < 3; ++axis)
        low[axis] = std::min(low[axis], point[axis]), high[axis] = std::max(high[axis], point[axis]);
    }
    good = WriteAll(fd, reinterpret_cast<const char*>(block.get()), std::size_t(12 * count));
  }
  if (close(fd) != 0) good = false;
  if (!good) {
    std::fprintf(stderr, "huge_model: cannot write %s: %s\n", path, std::strerror(errno));
    return 1;
  }
  std::printf("%lld vertices\nbounds (%g, %g, %g) to (%g, %g, %g)\n", static_cast<long long>(vertices),
              low[0], low[1], low[2], high[0], high[1], high[2]);
  return 0;
}
