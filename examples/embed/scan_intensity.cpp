// Embedding example - reads a scan's points and its per-point "intensity", prints their range, and writes a
// new PLY file of the points with the intensity scaled to 0..1.
#include <algorithm>
#include <cstdio>
#include <ostrel/PlyDocumentWriter.h>
#include <ostrel/ReadPly.h>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: scan_intensity SCAN.ply OUT.ply\n");
    return 2;
  }
  // Only what is used is kept: x y z and intensity.
  ostrel::PlyReadOptions options;
  options.requests = {{"vertex", {"x", "y", "z", "intensity"}}};
  PlyReadResult read = ostrel::ReadPly(argv[1], options);
  if (!read.scene) {
    std::fprintf(stderr, "scan_intensity: %s: %s\n", argv[1], read.error.c_str());
    return 1;
  }
  const ostrel::PlyScalarView intensity = read.document->Scalar("vertex", "intensity");
  if (!intensity.ok()) {
    std::fprintf(stderr, "scan_intensity: %s: %s\n", argv[1], intensity.error().c_str());
    return 1;
  }
  // Any of the eight types, converted to double.
  const std::vector<double> values = intensity.ToDouble();
  const auto [least, most] = std::minmax_element(values.begin(), values.end());
  const double low = values.empty() ? 0 : *least, high = values.empty() ? 0 : *most;
  std::printf("%zu points, intensity %g to %g\n", values.size(), low, high);

  // A new document from arrays: the points as the scene holds them, the
  // intensity as a float from 0 to 1.
  const pObject& model = *read.scene->objects[0];
  const std::size_t n = std::size_t(model.vertices->CountItems());
  std::vector<float> x(n), y(n), z(n), scaled(n);
  for (std::size_t i = 0; i < n; ++i) {
    const pPoint3& p = (*model.vertices)[std::int32_t(i)];
    x[i] = p.x, y[i] = p.y, z[i] = p.z;
    scaled[i] = high > low ? float((values[i] - low) / (high - low)) : 0.0f;
  }
  ostrel::PlyDocument out;
  out.AddComment("intensity scaled to 0..1 by scan_intensity");
  std::string error = out.AddElement("vertex", std::int64_t(n));
  for (const auto& [name, column] : {std::pair<const char*, const std::vector<float>*>{"x", &x},
                                     {"y", &y},
                                     {"z", &z},
                                     {"intensity", &scaled}})
    if (error.empty()) error = out.AddScalar("vertex", name, *column);
  if (error.empty())
    error = ostrel::WritePlyDocument(out, ostrel::PlyFormat::BinaryLittleEndian, std::string(argv[2]));
  if (!error.empty()) {
    std::fprintf(stderr, "scan_intensity: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  return 0;
}
