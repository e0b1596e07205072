// ply_write_bench: the PLY writer timed on ply_bench's torus: its document written back in each encoding,
// as ostrel --ply writes it, on all cores and on one.
#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ModelGenerator.h"
#include "PlyDocumentWriter.h"
#include "ReadPly.h"
#include "pFace.h"

namespace {

// The document of the scene's arrays, for a file whose reading kept no
// columns: float x y z, the faces' index lists.
ostrel::PlyDocument FromScene(const pScene& scene) {
  // Only the first object is converted, so the scene must hold at least one, and the vertices and
  // faces of further objects stay out of the document.
  const pObject& main = *scene.objects[0];
  const std::size_t n = std::size_t(main.vertices->CountItems());
  std::vector<float> x(n), y(n), z(n);
  for (std::size_t i = 0; i < n; ++i) {
    const pPoint3& p = (*main.vertices)[std::int32_t(i)];
    x[i] = p.x, y[i] = p.y, z[i] = p.z;
  }
  ostrel::PlyDocument document;
  document.AddElement("vertex", std::int64_t(n));
  document.AddScalar("vertex", "x", x);
  document.AddScalar("vertex", "y", y);
  document.AddScalar("vertex", "z", z);
  const std::size_t faces = std::size_t(main.faces.CountItems());
  // One entry more than there are faces: face f's indices lie in items from offsets[f] up to, not
  // including, offsets[f + 1]. The first entry stays 0 from the vector's initialization; a
  // triangle followed by a quad gives 0, 3, 7.
  std::vector<std::uint64_t> offsets(faces + 1);
  std::vector<std::int32_t> items;
  for (std::size_t f = 0; f < faces; ++f) {
    const pFace& face = *main.faces[std::int32_t(f)];
    for (std::int32_t k = 0; k < face.count; ++k) items.push_back(face[k]);
    offsets[f + 1] = items.size();
  }
  document.AddElement("face", std::int64_t(faces));
  document.AddList("face", "vertex_indices", ostrel::PlyType::UChar, ostrel::PlyType::Int, offsets.data(),
                   faces, items.data());
  return document;
}

}  // namespace

// Reads the model once, then times three encodings at two thread settings, each runs times over
// the same document, so the reading stays out of the figures. A failed read or write ends the
// program with status 1.
int main(int argc, char** argv) {
  CLI::App app("Times the PLY writer on ply_bench's torus: the file's document written in each encoding.");
  std::string directory = "/tmp/ply_bench", out = "/tmp/ply_write_bench.ply";
  double scale = 1;
  int runs = 5;
  app.add_option("--dir", directory, "Where the generated models are cached")->capture_default_str();
  app.add_option("--scale", scale, "Size factor of the model (1: a 1,000,000-vertex torus)")
      ->capture_default_str();
  app.add_option("--runs", runs, "Writes per encoding and thread count; the fastest is shown")
      ->capture_default_str();
  app.add_option("--out", out, "The file written (replaced each time)")->capture_default_str();
  CLI11_PARSE(app, argc, argv);

  const ModelFile file = ProvideModel(directory, ShapeModel(MODEL_TORUS, scale), ENCODING_LITTLE_ENDIAN);
  PlyReadResult read = ReadPlyFile(file.path);
  if (!read.scene) {
    std::fprintf(stderr, "ply_write_bench: %s: %s\n", file.path.c_str(), read.error.c_str());
    return 1;
  }
  // A reader that keeps every column gives the file's own document; one
  // that keeps none, the scene's arrays.
  bool kept = read.document && !read.document->Elements().empty();
  // Only the first element's properties are looked at, and a single one not kept is enough to fall
  // back on the scene's arrays.
  if (kept)
    for (const ostrel::PlyPropertyInfo& p : read.document->Elements()[0].properties) kept = kept && p.kept;
  // The conditional yields a new object, so a kept document is copied here, before any clock
  // starts.
  const ostrel::PlyDocument document = kept ? *read.document : FromScene(*read.scene);
  std::printf("%s (%s)\n", file.path.c_str(),
              kept ? "the file's document" : "x y z and faces from the scene");
  std::printf("%-22s %8s %12s %10s %10s\n", "encoding", "threads", "bytes", "ms", "MB/s");

  const struct {
    const char* name;
    ostrel::PlyFormat format;
  } encodings[] = {{"binary_little_endian", ostrel::PlyFormat::BinaryLittleEndian},
                   {"binary_big_endian", ostrel::PlyFormat::BinaryBigEndian},
                   {"ascii", ostrel::PlyFormat::Ascii}};
  // A thread count of 0 is the run on all cores and is printed as "all".
  for (const auto& encoding : encodings)
    for (unsigned threads : {0u, 1u}) {
      // Larger than any real time, so the first run always replaces it.
      double best = 1e300;
      long bytes = 0;
      for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        const std::string error = ostrel::WritePlyDocument(document, encoding.format, out, threads);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!error.empty()) {
          std::fprintf(stderr, "ply_write_bench: %s: %s\n", out.c_str(), error.c_str());
          return 1;
        }
        best = std::min(best, ms);
        // The size is taken after the clock has been read, so reopening the file adds nothing to
        // the time.
        std::FILE* f = std::fopen(out.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        bytes = std::ftell(f);
        std::fclose(f);
      }
      // Megabytes are decimal: 12,000,000 bytes in 20 ms is 12 / 0.02, printed as 600.
      std::printf("%-22s %8s %12ld %10.1f %10.0f\n", encoding.name, threads ? "1" : "all", bytes, best,
                  double(bytes) / 1e6 / (best / 1e3));
    }
  // The output is deleted once all runs succeed, so a file that already stood at the --out path is
  // gone afterwards.
  std::remove(out.c_str());
  return 0;
}
