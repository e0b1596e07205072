// thread_break_even - the body size from which decoding on several threads beats one thread, path by path.
//
// For each way the reader decodes on threads (ASCII vertex and face rounds,
// binary fixed-width vertices, framed faces, and the walked vertices and
// faces of varying width) it writes bodies of growing size into --dir and
// parses each in a process of its own (this program, run again), once on
// one thread and once on each of the --threads counts (2 and one per
// processor this process may use by default), the count forced, so that
// the reader's own choice plays no part. In each round the one-thread run
// comes first and last by turns; the table shows the medians and the
// median of the rounds' ratios to one thread.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "KAVtextBufferedOutput.h"
#include "ProcessTimer.h"
#include "WorkerThreads.h"
#include "reader/ParserPly.h"

namespace {

enum BodyPath { ASCII_VERTICES, ASCII_FACES, FIXED_VERTICES, FRAMED_FACES, WALKED_VERTICES, WALKED_FACES };

const char* PathName(BodyPath path) {
  switch (path) {
    case ASCII_VERTICES:
      return "ascii vertices";
    case ASCII_FACES:
      return "ascii faces";
    case FIXED_VERTICES:
      return "fixed vertices";
    case FRAMED_FACES:
      return "framed faces";
    case WALKED_VERTICES:
      return "walked vertices";
    case WALKED_FACES:
      return "walked faces";
  }
  return "";
}

bool Ascii(BodyPath path) { return path == ASCII_VERTICES || path == ASCII_FACES; }

void Put(std::string& body, const void* bytes, std::size_t n) {
  body.append(static_cast<const char*>(bytes), n);
}

// One instance of the path's element, the i-th.
void Instance(BodyPath path, std::int64_t i, std::string& body) {
  const float x = float(i % 1000) * 0.001f, y = float(i % 997) * 0.002f, z = float(i % 991) * 0.003f;
  const std::int32_t a = std::int32_t(i % 1000), b = std::int32_t((i + 1) % 1000),
                     c = std::int32_t((i + 7) % 1000);
  char line[96];
  switch (path) {
    case ASCII_VERTICES:
      body.append(line, std::size_t(std::snprintf(line, sizeof line, "%g %g %g\n", x, y, z)));
      break;
    case ASCII_FACES:
      body.append(line, std::size_t(std::snprintf(line, sizeof line, "3 %d %d %d\n", a, b, c)));
      break;
    case FIXED_VERTICES:
      Put(body, &x, 4), Put(body, &y, 4), Put(body, &z, 4);
      break;
    case FRAMED_FACES:
      body += char(3), Put(body, &a, 4), Put(body, &b, 4), Put(body, &c, 4);
      break;
    case WALKED_VERTICES: {
      Put(body, &x, 4), Put(body, &y, 4), Put(body, &z, 4);
      const int n = int(i % 3);
      body += char(n);
      for (int k = 0; k < n; ++k) Put(body, &x, 4);
      break;
    }
    case WALKED_FACES: {
      body += char(3), Put(body, &a, 4), Put(body, &b, 4), Put(body, &c, 4);
      const int n = int(i % 3) * 2;
      body += char(n);
      for (int k = 0; k < n; ++k) Put(body, &x, 4);
      break;
    }
  }
}

// A file whose body is about `bytes` long, all of it the path's element
// (faces come after 1,000 vertices, which they index).
std::string WriteBody(const std::string& directory, BodyPath path, std::size_t bytes) {
  std::string sample;
  for (int i = 0; i < 64; ++i) Instance(path, i, sample);
  const std::int64_t count = std::max<std::int64_t>(1, std::int64_t(bytes / (sample.size() / 64)));
  const bool faces = path == ASCII_FACES || path == FRAMED_FACES || path == WALKED_FACES;
  std::string header =
      std::string("ply\nformat ") + (Ascii(path) ? "ascii" : "binary_little_endian") + " 1.0\n";
  std::string body;
  if (faces) {
    header += "element vertex 1000\nproperty float x\nproperty float y\nproperty float z\n";
    for (std::int64_t i = 0; i < 1000; ++i) Instance(Ascii(path) ? ASCII_VERTICES : FIXED_VERTICES, i, body);
    header += "element face " + std::to_string(count) + "\nproperty list uchar int vertex_indices\n";
    if (path == WALKED_FACES) header += "property list uchar float texcoord\n";
  } else {
    header += "element vertex " + std::to_string(count) +
              "\nproperty float x\nproperty float y\nproperty float z\n";
    if (path == WALKED_VERTICES) header += "property list uchar float weights\n";
  }
  header += "end_header\n";
  body.reserve(body.size() + bytes + 1024);
  for (std::int64_t i = 0; i < count; ++i) Instance(path, i, body);

  char name[64];
  std::snprintf(name, sizeof name, "/%d_%zu.ply", int(path), bytes);
  const std::string file = directory + name;
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out || std::fwrite(header.data(), 1, header.size(), out) != header.size() ||
      std::fwrite(body.data(), 1, body.size(), out) != body.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "thread_break_even: cannot write %s\n", file.c_str());
    std::exit(2);
  }
  return file;
}

// The child: one parse of the file on `threads` threads.
int ParseOnce(const char* path, unsigned threads) {
  KAVtextBufferedOutput silent;
  silent.SetSilent(true);
  ParserPly reader(&silent);
  reader.SetDecodeThreads(threads);
  if (reader.SetInput(entry_ref(path), 0) != 0) return 2;
  return reader.Parse() == STATUS_OK && reader.Incomplete().empty() ? 0 : 1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--parse") == 0)
    return ParseOnce(argv[2], unsigned(std::atoi(argv[3])));

  std::string directory = "/tmp/ply_break_even";
  int runs = 9;
  std::vector<double> sizes{0.5, 1, 1.5, 2, 3, 4, 6, 8, 16, 32};
  std::vector<std::string> paths{"0", "1", "2", "3", "4", "5"};
  std::vector<unsigned> threads{2, HardwareThreads()};
  CLI::App app("Times the reader on one thread and on several, on bodies of growing size, path by path.",
               "thread_break_even");
  app.add_option("--dir", directory, "Where the bodies are written")->capture_default_str();
  app.add_option("--runs", runs, "Rounds per size")->check(CLI::Range(1, 1000))->capture_default_str();
  app.add_option("--sizes", sizes, "Body sizes in MiB")->delimiter(',');
  app.add_option(
         "--paths", paths,
         "Paths by number: 0 ascii vertices, 1 ascii faces, 2 fixed vertices, 3 framed faces, 4 walked "
         "vertices, 5 walked faces")
      ->delimiter(',');
  app.add_option("--threads", threads, "The thread counts of the threaded runs")->delimiter(',');
  CLI11_PARSE(app, argc, argv);
  if (mkdir(directory.c_str(), 0755) != 0 && errno != EEXIST) {
    std::fprintf(stderr, "thread_break_even: cannot make %s\n", directory.c_str());
    return 2;
  }
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return 2;
  self[length] = 0;

  std::printf("%-16s  %6s  %9s", "path", "MiB", "1 thread");
  for (unsigned count : threads) std::printf("  %12s", (std::to_string(count) + " threads").c_str());
  std::printf("   (ms: medians; x: median of the rounds' ratios to one thread)\n");
  int status = 0;
  for (const std::string& number : paths) {
    const BodyPath path = BodyPath(std::atoi(number.c_str()));
    for (double mebibytes : sizes) {
      const std::string file = WriteBody(directory, path, std::size_t(mebibytes * 1024 * 1024));
      const auto command = [&](unsigned count) {
        return std::vector<std::string>{self, "--parse", file, std::to_string(count)};
      };
      std::vector<double> oneMs;
      std::vector<std::vector<double>> manyMs(threads.size()), ratios(threads.size());
      RunProcess(command(1));  // the page cache warmed
      for (int round = 0; round < runs; ++round) {
        // One thread first and last by turns.
        ProcessRun one;
        if (round % 2 == 0) one = RunProcess(command(1));
        std::vector<ProcessRun> many;
        for (unsigned count : threads) many.push_back(RunProcess(command(count)));
        if (round % 2 == 1) one = RunProcess(command(1));
        if (!one.Succeeded()) {
          status = 1;
          continue;
        }
        oneMs.push_back(one.milliseconds);
        for (std::size_t k = 0; k < threads.size(); ++k) {
          if (!many[k].Succeeded()) {
            status = 1;
            continue;
          }
          manyMs[k].push_back(many[k].milliseconds);
          ratios[k].push_back(many[k].milliseconds / one.milliseconds);
        }
      }
      std::remove(file.c_str());
      std::printf("%-16s  %6.2f  %9.2f", PathName(path), mebibytes, oneMs.empty() ? 0.0 : Median(oneMs));
      for (std::size_t k = 0; k < threads.size(); ++k) {
        if (ratios[k].empty()) {
          std::printf("  %12s", "failed");
        } else {
          std::printf("  %6.1f %4.2fx", Median(manyMs[k]), Median(ratios[k]));
        }
      }
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  return status;
}
