// Benchmarks - whole data sections read into a scene, per encoding.
//
// A generated triangle mesh (float x, y, z per vertex; a uchar-counted int
// index list per face, two faces per vertex as in a closed surface) is read
// header and body from memory, the way a parse does, and reported as
// vertices and bytes per second.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "KAVbinBufferedInput.h"
#include "header/plyElement.h"
#include "pMaterial.h"
#include "pScene.h"
#include "reader/ParserPly.h"

namespace {

// Builds one PLY mesh in memory for an encoding, then times how long a single ParserPly takes to
// parse it. MakeMesh runs before the timed loop, so generation does not count. Each iteration puts
// the parser back to the start of the same bytes and gives it a fresh element list and scene.
constexpr std::int32_t kVertices = 1 << 19;
constexpr std::int32_t kFaces = 2 * kVertices;

// The order must match the formats array in MakeMesh, which is indexed by these values.
enum Encoding { ASCII, BINARY_BE, BINARY_LE };

template <typename T>
void Pack(std::string& data, T value, bool bigEndian) {
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  // Reversing gives big-endian bytes on a little-endian host: an int 3, held as 03 00 00 00, is
  // written as 00 00 00 03. Without the swap the host's own order goes out.
  if (bigEndian)
    for (std::size_t b = 0; b < sizeof(T) / 2; ++b) std::swap(bytes[b], bytes[sizeof(T) - 1 - b]);
  data.append(reinterpret_cast<char*>(bytes), sizeof(T));
}

std::string MakeMesh(Encoding encoding) {
  static const char* formats[] = {"ascii", "binary_big_endian", "binary_little_endian"};
  std::string data = "ply\nformat " + std::string(formats[encoding]) + " 1.0\n";
  data += "element vertex " + std::to_string(kVertices) + "\nproperty float x\nproperty float y\nproperty float z\n";
  data += "element face " + std::to_string(kFaces) + "\nproperty list uchar int vertex_indices\nend_header\n";

  // The seed is fixed and the draws come in the same order for each encoding, so all three files
  // describe the same mesh, with ASCII rounded to six decimals.
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
  std::uniform_int_distribution<std::int32_t> index(0, kVertices - 1);
  const bool big = encoding == BINARY_BE;
  char line[96];
  for (std::int32_t v = 0; v < kVertices; ++v) {
    float x = coordinate(rng), y = coordinate(rng), z = coordinate(rng);
    if (encoding == ASCII) {
      data.append(line, std::size_t(std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", x, y, z)));
    } else {
      Pack(data, x, big), Pack(data, y, big), Pack(data, z, big);
    }
  }
  for (std::int32_t f = 0; f < kFaces; ++f) {
    std::int32_t a = index(rng), b = index(rng), c = index(rng);
    if (encoding == ASCII) {
      data.append(line, std::size_t(std::snprintf(line, sizeof line, "3 %d %d %d\n", a, b, c)));
    } else {
      // The count is one byte, so a face takes 1 + 12 = 13 bytes.
      data += char(3);
      Pack(data, a, big), Pack(data, b, big), Pack(data, c, big);
    }
  }
  return data;
}

void ReadMesh(benchmark::State& state, Encoding encoding) {
  const std::string data = MakeMesh(encoding);
  KAVtextBufferedOutput silent;
  silent.SetSilent(true);
  ParserPly reader(&silent);
  reader.SetInputMemory(data.data(), data.size(), "bench.ply");
  for (auto _ : state) {
    reader.binLexer->Rewind();
    // Drops the previous pass's header before ReadHeader fills a new list. This setup runs inside
    // the timed loop and is part of the reported time.
    delete reader.elements;
    reader.currentElement = nullptr;
    reader.elements = new CorvelPtrArray<ParserPly::plyElement*>(8, 4);
    reader.ReadHeader();
    reader.scene = new pScene("bench", 4, 4, 4, 4, 4, 4);
    reader.material = new pMaterial("default");
    reader.scene->materials.AddItem(reader.material);
    reader.ReadBody();
    // Using the result keeps the compiler from discarding the read. It relies on ReadBody having
    // put an object in the scene.
    benchmark::DoNotOptimize(reader.scene->objects[0]->vertices->CountItems());
    delete reader.scene;
    reader.scene = nullptr;
  }
  // Items are vertices; the faces show up in the byte rate alone.
  state.SetItemsProcessed(std::int64_t(state.iterations()) * kVertices);
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(data.size()));
}

BENCHMARK_CAPTURE(ReadMesh, ascii, ASCII)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadMesh, binary_le, BINARY_LE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReadMesh, binary_be, BINARY_BE)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
