// floor_reader - a triangle mesh read as fast as one fixed layout allows: ply_bench's floor for ostrel.
//
// It stands in for the fastest specialised PLY readers: knowing the layout
// from the header, it reads the file in 1 MiB chunks through one reused
// buffer and copies x, y, z (with --attributes also nx, ny, nz and the
// colours) into flat arrays and the three indices of each face into one
// int32 array. Binary records go through a loop compiled for their byte
// order and attributes; ASCII floats are scanned with fast_float, integers
// with a plain digit loop or std::from_chars. Single-threaded, no scene, no per-value dispatch through
// pointers. Anything but such a triangle mesh is refused.
//
// It prints the counts and a checksum of the arrays, so that none of the work
// can be left out; by default the checksum samples one value in 1024 (one per
// 4 KiB page of the arrays), with --every-value it covers every value.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fast_float/fast_float.h>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>

#include "FloorLayout.h"

namespace {

constexpr std::size_t kChunkBytes = std::size_t(1) << 20;
constexpr std::size_t kSampleStep = 1024;  // values between two the default checksum takes

// Exit statuses.
constexpr int EXIT_READ = 0;     // the mesh was read
constexpr int EXIT_REFUSED = 1;  // not a triangle mesh this reader handles, or unreadable
constexpr int EXIT_USAGE = 2;    // wrong command line

struct FloorError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The file read through one buffer of kChunkBytes; the bytes not yet
// consumed move to its front before each read.
class ChunkInput {
public:
  explicit ChunkInput(const char* path) : buffer(new char[kChunkBytes]) {
    fd = open(path, O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) throw FloorError(std::string(path) + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) throw FloorError(std::string(path) + ": not a regular file");
    fileBytes = std::int64_t(info.st_size);
  }
  ~ChunkInput() { close(fd); }
  ChunkInput(const ChunkInput&) = delete;
  ChunkInput& operator=(const ChunkInput&) = delete;

  const char* Begin() const { return buffer.get() + begin; }
  std::size_t Available() const { return end - begin; }
  void Consume(const char* to) { begin = std::size_t(to - buffer.get()); }
  std::int64_t FileBytes() const { return fileBytes; }

  // Where ASCII scanning may go: past the last line end of the buffer, a
  // value could be cut; at the end of the file, to its last byte.
  const char* RegionEnd() const {
    if (atEnd) return buffer.get() + end;
    const void* last = memrchr(buffer.get() + begin, '\n', end - begin);
    return last ? static_cast<const char*>(last) + 1 : Begin();
  }

  // Moves what is left to the front and reads until the buffer is full or
  // the file ends. Returns the bytes added: 0 at the end of the file or when
  // the buffer holds a whole chunk not yet consumed. Throws on read errors.
  std::size_t Refill() {
    if (begin > 0) {
      std::memmove(buffer.get(), buffer.get() + begin, end - begin);
      end -= begin, begin = 0;
    }
    const std::size_t before = end;
    while (!atEnd && end < kChunkBytes) {
      const ssize_t got = read(fd, buffer.get() + end, kChunkBytes - end);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw FloorError(std::string("read: ") + std::strerror(errno));
      if (got == 0) atEnd = true;
      end += std::size_t(got);
    }
    return end - before;
  }

private:
  int fd = -1;
  std::unique_ptr<char[]> buffer;
  std::size_t begin = 0, end = 0;
  bool atEnd = false;
  std::int64_t fileBytes = 0;
};

// The arrays the mesh is copied into; allocated, not cleared, so that their
// pages are first touched by the copy, as a reader's output would be.
struct FloorMesh {
  std::unique_ptr<float[]> positions;       // x y z per vertex
  std::unique_ptr<float[]> normals;         // nx ny nz per vertex, when read
  std::unique_ptr<std::uint8_t[]> colours;  // red green blue alpha per vertex, when read; alpha 255 if absent
  std::unique_ptr<std::int32_t[]> indices;  // three per face
};

// ---- binary ----

template <bool Swap>
inline std::uint32_t LoadWord(const char* at) {
  std::uint32_t word;
  std::memcpy(&word, at, 4);
  if constexpr (Swap) word = __builtin_bswap32(word);
  return word;
}

template <bool Swap>
inline float LoadFloat(const char* at) {
  const std::uint32_t word = LoadWord<Swap>(at);
  float value;
  std::memcpy(&value, &word, 4);
  return value;
}

template <bool Swap, int Bytes>
inline std::uint32_t LoadCount(const char* at) {
  if constexpr (Bytes == 1) {
    return std::uint8_t(*at);
  } else if constexpr (Bytes == 2) {
    std::uint16_t half;
    std::memcpy(&half, at, 2);
    if constexpr (Swap) half = __builtin_bswap16(half);
    return half;
  } else {
    return LoadWord<Swap>(at);
  }
}

// count records of layout.vertexBytes from in into the arrays at vertex first.
template <bool Swap, bool Normals, bool Colours>
void DecodeVertices(const char* in, std::int64_t first, std::size_t count, const FloorLayout& layout,
                    FloorMesh& mesh) {
  // Copied to locals, so that the loop keeps them in registers.
  const std::size_t stride = std::size_t(layout.vertexBytes);
  const int px = layout.positionOffset[0], py = layout.positionOffset[1], pz = layout.positionOffset[2];
  const int nx = layout.normalOffset[0], ny = layout.normalOffset[1], nz = layout.normalOffset[2];
  const int red = layout.colourOffset[0], green = layout.colourOffset[1], blue = layout.colourOffset[2];
  const int alpha = layout.colourOffset[3];
  float* position = mesh.positions.get() + 3 * first;
  float* normal = Normals ? mesh.normals.get() + 3 * first : nullptr;
  std::uint8_t* colour = Colours ? mesh.colours.get() + 4 * first : nullptr;
  for (std::size_t i = 0; i < count; ++i, in += stride) {
    position[3 * i] = LoadFloat<Swap>(in + px);
    position[3 * i + 1] = LoadFloat<Swap>(in + py);
    position[3 * i + 2] = LoadFloat<Swap>(in + pz);
    if constexpr (Normals) {
      normal[3 * i] = LoadFloat<Swap>(in + nx);
      normal[3 * i + 1] = LoadFloat<Swap>(in + ny);
      normal[3 * i + 2] = LoadFloat<Swap>(in + nz);
    }
    if constexpr (Colours) {
      colour[4 * i] = std::uint8_t(in[red]);
      colour[4 * i + 1] = std::uint8_t(in[green]);
      colour[4 * i + 2] = std::uint8_t(in[blue]);
      colour[4 * i + 3] = alpha >= 0 ? std::uint8_t(in[alpha]) : 255;
    }
  }
}

// count faces from in into the index array at face first; false when one of
// them is not a triangle.
template <bool Swap, int CountBytes>
bool DecodeFaces(const char* in, std::int64_t first, std::size_t count, FloorMesh& mesh) {
  constexpr std::size_t stride = CountBytes + 12;
  std::int32_t* index = mesh.indices.get() + 3 * first;
  // Checked once per chunk, so that the loop has no exit but its end.
  std::uint32_t mismatch = 0;
  for (std::size_t i = 0; i < count; ++i, in += stride) {
    mismatch |= LoadCount<Swap, CountBytes>(in) ^ 3u;
    index[3 * i] = std::int32_t(LoadWord<Swap>(in + CountBytes));
    index[3 * i + 1] = std::int32_t(LoadWord<Swap>(in + CountBytes + 4));
    index[3 * i + 2] = std::int32_t(LoadWord<Swap>(in + CountBytes + 8));
  }
  return mismatch == 0;
}

// count records of recordBytes, handed to decode(in, first, n) a buffer at a time.
template <typename Decode>
void ReadBinaryRecords(ChunkInput& input, std::int64_t count, std::size_t recordBytes, const char* what,
                       Decode&& decode) {
  std::int64_t done = 0;
  while (done < count) {
    const std::size_t whole = input.Available() / recordBytes;
    if (whole == 0) {
      if (input.Refill() == 0) throw FloorError(std::string("the file ends inside the ") + what);
      continue;
    }
    const std::size_t n = std::size_t(std::min<std::int64_t>(std::int64_t(whole), count - done));
    decode(input.Begin(), done, n);
    input.Consume(input.Begin() + n * recordBytes);
    done += std::int64_t(n);
  }
}

template <bool Swap>
void ReadBinaryBody(ChunkInput& input, const FloorLayout& layout, FloorMesh& mesh) {
  const auto vertices = [&](auto normals, auto colours) {
    ReadBinaryRecords(input, layout.vertices, std::size_t(layout.vertexBytes), "vertices",
                      [&](const char* in, std::int64_t first, std::size_t n) {
                        constexpr bool withNormals = decltype(normals)::value;
                        constexpr bool withColours = decltype(colours)::value;
                        DecodeVertices<Swap, withNormals, withColours>(in, first, n, layout, mesh);
                      });
  };
  using Yes = std::true_type;
  using No = std::false_type;
  if (mesh.normals && mesh.colours) {
    vertices(Yes(), Yes());
  } else if (mesh.normals) {
    vertices(Yes(), No());
  } else if (mesh.colours) {
    vertices(No(), Yes());
  } else {
    vertices(No(), No());
  }

  const auto faces = [&](auto countBytes) {
    ReadBinaryRecords(input, layout.faces, std::size_t(layout.FaceBytes()), "faces",
                      [&](const char* in, std::int64_t first, std::size_t n) {
                        if (!DecodeFaces<Swap, decltype(countBytes)::value>(in, first, n, mesh))
                          throw FloorError("a face is not a triangle");
                      });
  };
  switch (layout.countBytes) {
    case 1:
      faces(std::integral_constant<int, 1>());
      break;
    case 2:
      faces(std::integral_constant<int, 2>());
      break;
    default:
      faces(std::integral_constant<int, 4>());
      break;
  }
}

// ---- ASCII ----

// Spaces, tabs and line ends; the other control characters with them, as a
// fast scanner may.
inline bool IsSpace(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The first byte of the next value, or nullptr when the region ends first.
inline const char* SkipSpace(const char* p, const char* end) {
  while (p < end && IsSpace(*p)) ++p;
  return p < end ? p : nullptr;
}

// One value into value; nullptr when the region ends before it begins.
// Throws on anything but a number that ends at white space.
template <typename T>
inline const char* ScanValue(const char* p, const char* end, T& value) {
  p = SkipSpace(p, end);
  if (!p) return nullptr;
  const char* after;
  bool good;
  if constexpr (std::is_floating_point_v<T>) {
    const fast_float::from_chars_result result = fast_float::from_chars(p, end, value);
    after = result.ptr, good = result.ec == std::errc();
  } else {
    // Up to nine plain digits, nearly every index and colour of a file, in a
    // loop of their own (std::from_chars is a call that checks for overflow
    // at each digit); signs, longer numbers and errors go to std::from_chars.
    std::uint32_t digits = 0;
    const char* q = p;
    while (q < end && q - p < 9 && unsigned(*q - '0') < 10) digits = digits * 10 + unsigned(*q++ - '0');
    if (q > p && (q == end || IsSpace(*q)) && digits <= std::uint32_t(std::numeric_limits<T>::max())) {
      value = T(digits);
      return q;
    }
    const std::from_chars_result result = std::from_chars(p, end, value);
    after = result.ptr, good = result.ec == std::errc();
  }
  if (!good || (after < end && !IsSpace(*after)))
    throw FloorError("malformed number: " +
                     std::string(p, std::size_t(std::min<std::ptrdiff_t>(end - p, 16))));
  return after;
}

inline const char* SkipValue(const char* p, const char* end) {
  p = SkipSpace(p, end);
  if (!p) return nullptr;
  while (p < end && !IsSpace(*p)) ++p;
  return p;
}

// One vertex line into the arrays at vertex; nullptr when the region ends inside it.
const char* ScanVertex(const char* p, const char* end, const FloorProperty* property, std::size_t properties,
                       std::int64_t vertex, FloorMesh& mesh) {
  float* position = mesh.positions.get() + 3 * vertex;
  float* normal = mesh.normals ? mesh.normals.get() + 3 * vertex : nullptr;
  std::uint8_t* colour = mesh.colours ? mesh.colours.get() + 4 * vertex : nullptr;
  if (colour) colour[3] = 255;
  for (std::size_t k = 0; k < properties && p; ++k) {
    const FloorRole role = property[k].role;
    switch (role) {
      case ROLE_SKIP:
        p = SkipValue(p, end);
        break;
      case ROLE_X:
      case ROLE_Y:
      case ROLE_Z:
        p = ScanValue(p, end, position[role - ROLE_X]);
        break;
      case ROLE_NX:
      case ROLE_NY:
      case ROLE_NZ:
        p = ScanValue(p, end, normal[role - ROLE_NX]);
        break;
      case ROLE_RED:
      case ROLE_GREEN:
      case ROLE_BLUE:
      case ROLE_ALPHA: {
        unsigned value = 0;
        p = ScanValue(p, end, value);
        if (value > 255) throw FloorError("a colour above 255");
        colour[role - ROLE_RED] = std::uint8_t(value);
        break;
      }
    }
  }
  return p;
}

// One face line into the index array at face; nullptr when the region ends inside it.
inline const char* ScanFace(const char* p, const char* end, std::int64_t face, FloorMesh& mesh) {
  std::int32_t* index = mesh.indices.get() + 3 * face;
  std::int32_t corners = 0;
  if (!(p = ScanValue(p, end, corners))) return nullptr;
  if (corners != 3) throw FloorError("a face has " + std::to_string(corners) + " corners, not 3");
  if (!(p = ScanValue(p, end, index[0]))) return nullptr;
  if (!(p = ScanValue(p, end, index[1]))) return nullptr;
  return ScanValue(p, end, index[2]);
}

// count records scanned by scan(p, end, record) from the buffer, which reads
// on whenever a record runs past the last whole line.
template <typename Scan>
void ReadAsciiRecords(ChunkInput& input, std::int64_t count, const char* what, Scan&& scan) {
  const char* p = input.Begin();
  const char* end = input.RegionEnd();
  for (std::int64_t record = 0; record < count;) {
    if (const char* next = scan(p, end, record)) {
      p = next, ++record;
      continue;
    }
    input.Consume(p);
    if (input.Refill() == 0)
      throw FloorError(std::string("the file ends inside the ") + what + ", or a line is longer than 1 MiB");
    p = input.Begin(), end = input.RegionEnd();
  }
  input.Consume(p);
}

void ReadAsciiBody(ChunkInput& input, const FloorLayout& layout, FloorMesh& mesh) {
  const FloorProperty* properties = layout.vertexProperties.data();
  const std::size_t count = layout.vertexProperties.size();
  ReadAsciiRecords(input, layout.vertices, "vertices",
                   [&](const char* p, const char* end, std::int64_t vertex) {
                     return ScanVertex(p, end, properties, count, vertex, mesh);
                   });
  ReadAsciiRecords(input, layout.faces, "faces", [&](const char* p, const char* end, std::int64_t face) {
    return ScanFace(p, end, face, mesh);
  });
}

// ---- the program ----

// The declared counts checked against the file's size before anything is
// allocated: a binary record takes its bytes, an ASCII value at least a
// digit and a separator.
void CheckCounts(const FloorLayout& layout, std::int64_t fileBytes) {
  const bool ascii = layout.format == FLOOR_ASCII;
  // The last ASCII value needs no separator after it.
  const std::int64_t body = fileBytes - std::int64_t(layout.headerBytes) + (ascii ? 1 : 0);
  const std::int64_t vertexBytes = ascii ? 2 * std::int64_t(layout.vertexProperties.size()) : layout.vertexBytes;
  const std::int64_t faceBytes = ascii ? 8 : layout.FaceBytes();
  // Divided, not multiplied, so that no count can overflow the check.
  if (layout.vertices > body / vertexBytes || layout.faces > (body - layout.vertices * vertexBytes) / faceBytes)
    throw FloorError("the header declares more than the file holds");
}

// Order-sensitive, so that values in the wrong place change it.
template <typename T>
std::uint64_t Checksum(const T* values, std::int64_t count, std::size_t step) {
  std::uint64_t sum = std::uint64_t(count);
  const auto fold = [&](std::int64_t i) {
    std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint8_t> bits;
    std::memcpy(&bits, values + i, sizeof bits);
    sum = sum * 1099511628211ull + bits;
  };
  for (std::int64_t i = 0; i < count; i += std::int64_t(step)) fold(i);
  if (count > 0) fold(count - 1);
  return sum;
}

int Usage(std::FILE* to) {
  std::fprintf(
      to,
      "usage: floor_reader [--attributes] [--every-value] FILE\n"
      "Reads a PLY triangle mesh of one fixed layout into flat arrays and prints its counts and a checksum.\n"
      "  --attributes   also read the normals (float nx ny nz) and colours (uchar red green blue [alpha])\n"
      "  --every-value  checksum every value, not one in %zu\n"
      "Exit status: 0 read, 1 refused or unreadable, 2 wrong command line.\n",
      kSampleStep);
  return to == stdout ? EXIT_READ : EXIT_USAGE;
}

}  // namespace

int main(int argc, char** argv) {
  bool attributes = false, everyValue = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--attributes") {
      attributes = true;
    } else if (argument == "--every-value") {
      everyValue = true;
    } else if (argument == "-h" || argument == "--help") {
      return Usage(stdout);
    } else if (argument.size() > 1 && argument[0] == '-') {
      return Usage(stderr);
    } else if (!path) {
      path = argv[i];
    } else {
      return Usage(stderr);
    }
  }
  if (!path) return Usage(stderr);

  try {
    ChunkInput input(path);
    input.Refill();
    FloorLayout layout;
    std::string error;
    if (!ParseFloorLayout(input.Begin(), input.Available(), attributes, layout, error))
      throw FloorError(error);
    input.Consume(input.Begin() + layout.headerBytes);
    CheckCounts(layout, input.FileBytes());

    FloorMesh mesh;
    mesh.positions.reset(new float[std::size_t(3 * layout.vertices)]);
    if (layout.HasNormals()) mesh.normals.reset(new float[std::size_t(3 * layout.vertices)]);
    if (layout.HasColours()) mesh.colours.reset(new std::uint8_t[std::size_t(4 * layout.vertices)]);
    mesh.indices.reset(new std::int32_t[std::size_t(3 * layout.faces)]);
    switch (layout.format) {
      case FLOOR_ASCII:
        ReadAsciiBody(input, layout, mesh);
        break;
      case FLOOR_LITTLE_ENDIAN:
        ReadBinaryBody<__BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__>(input, layout, mesh);
        break;
      case FLOOR_BIG_ENDIAN:
        ReadBinaryBody<__BYTE_ORDER__ != __ORDER_BIG_ENDIAN__>(input, layout, mesh);
        break;
    }

    const std::size_t step = everyValue ? 1 : kSampleStep;
    const std::int64_t v = layout.vertices;
    std::printf("vertices %lld faces %lld normals %s colours %s\n", static_cast<long long>(v),
                static_cast<long long>(layout.faces), mesh.normals ? "yes" : "no",
                mesh.colours ? "yes" : "no");
    std::printf("checksum positions %016llx normals %016llx colours %016llx indices %016llx (%s)\n",
                static_cast<unsigned long long>(Checksum(mesh.positions.get(), 3 * v, step)),
                static_cast<unsigned long long>(mesh.normals ? Checksum(mesh.normals.get(), 3 * v, step) : 0),
                static_cast<unsigned long long>(mesh.colours ? Checksum(mesh.colours.get(), 4 * v, step) : 0),
                static_cast<unsigned long long>(Checksum(mesh.indices.get(), 3 * layout.faces, step)),
                everyValue ? "every value" : "one value in 1024");
  } catch (const FloorError& e) {
    std::fprintf(stderr, "floor_reader: %s: %s\n", path, e.what());
    return EXIT_REFUSED;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "floor_reader: %s: out of memory\n", path);
    return EXIT_REFUSED;
  }
  return EXIT_READ;
}
