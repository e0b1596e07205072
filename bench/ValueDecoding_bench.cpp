// Benchmarks - single values decoded from memory, per encoding and type.
//
// Each run decodes a block of generated values through the reader's own
// decoders, the way the element readers call them, and reports values and
// bytes per second.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include "KAVbinBufferedInput.h"
#include "header/PlyTokens.h"
#include "header/plyProperty.h"
#include "reader/ParserPly.h"

namespace {

constexpr int kValues = 1 << 20;

enum Encoding { ASCII, BINARY_BE, BINARY_LE };

// The data of kValues values of the type: coordinates in [-1, 1) written with
// six decimals, or indices below a million; binary values at their width.
std::string MakeValues(Encoding encoding, std::int32_t type) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
  std::uniform_int_distribution<std::int32_t> index(0, 999999);
  std::string data;
  char word[32];
  for (int i = 0; i < kValues; ++i) {
    bool real = type == TOKEN_FLOAT || type == TOKEN_DOUBLE;
    float f = coordinate(rng);
    std::int32_t n = index(rng);
    if (encoding == ASCII) {
      int length = real ? std::snprintf(word, sizeof word, "%.6f", f) : std::snprintf(word, sizeof word, "%d", n);
      data.append(word, std::size_t(length));
      data += i % 3 == 2 ? '\n' : ' ';
      continue;
    }
    unsigned char bytes[8];
    std::size_t width = type == TOKEN_DOUBLE ? 8 : type == TOKEN_UCHAR ? 1 : 4;
    if (type == TOKEN_DOUBLE) {
      double d = f;
      std::memcpy(bytes, &d, 8);
    } else if (type == TOKEN_FLOAT) {
      std::memcpy(bytes, &f, 4);
    } else {
      std::memcpy(bytes, &n, 4);
    }
    if (encoding == BINARY_BE)
      for (std::size_t b = 0; b < width / 2; ++b) std::swap(bytes[b], bytes[width - 1 - b]);
    data.append(reinterpret_cast<char*>(bytes), width);
  }
  return data;
}

// A reader bound to the data, as it stands after a header of the encoding.
void Bind(ParserPly& reader, const std::string& data, Encoding encoding) {
  reader.SetInputMemory(data.data(), data.size(), "bench.ply");
  reader.format = encoding == ASCII ? TOKEN_ASCII : encoding == BINARY_BE ? TOKEN_BINARY_BIG_ENDIAN
                                                                           : TOKEN_BINARY_LITTLE_ENDIAN;
  reader.binLexer->GetInput()->SetInputEndianness(encoding == BINARY_BE ? KAV_BIG_ENDIAN : KAV_LITTLE_ENDIAN);
}

void Report(benchmark::State& state, std::size_t bytes) {
  state.SetItemsProcessed(std::int64_t(state.iterations()) * kValues);
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

void ReadFloats(benchmark::State& state, Encoding encoding, std::int32_t type) {
  std::string data = MakeValues(encoding, type);
  KAVtextBufferedOutput silent;
  ParserPly reader(&silent);
  Bind(reader, data, encoding);
  plyProperty x(-1, "x", type);
  for (auto _ : state) {
    reader.binLexer->Rewind();
    float sum = 0;
    for (int i = 0; i < kValues; ++i) {
      float value = 0;
      reader.ReadProperty(x, value);
      sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  Report(state, data.size());
}

void ReadIntegers(benchmark::State& state, Encoding encoding, std::int32_t type) {
  std::string data = MakeValues(encoding, type);
  KAVtextBufferedOutput silent;
  ParserPly reader(&silent);
  Bind(reader, data, encoding);
  for (auto _ : state) {
    reader.binLexer->Rewind();
    std::int32_t sum = 0;
    for (int i = 0; i < kValues; ++i) {
      std::int32_t value = 0;
      reader.ReadValue(type, value);
      sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  Report(state, data.size());
}

BENCHMARK_CAPTURE(ReadFloats, ascii_float, ASCII, TOKEN_FLOAT);
BENCHMARK_CAPTURE(ReadFloats, binary_le_float, BINARY_LE, TOKEN_FLOAT);
BENCHMARK_CAPTURE(ReadFloats, binary_be_float, BINARY_BE, TOKEN_FLOAT);
BENCHMARK_CAPTURE(ReadFloats, binary_le_double, BINARY_LE, TOKEN_DOUBLE);
BENCHMARK_CAPTURE(ReadIntegers, ascii_int, ASCII, TOKEN_INT);
BENCHMARK_CAPTURE(ReadIntegers, binary_le_int, BINARY_LE, TOKEN_INT);
BENCHMARK_CAPTURE(ReadIntegers, binary_be_int, BINARY_BE, TOKEN_INT);
BENCHMARK_CAPTURE(ReadIntegers, binary_uchar, BINARY_LE, TOKEN_UCHAR);

}  // namespace

BENCHMARK_MAIN();
