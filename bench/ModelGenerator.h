// Benchmark models - deterministic PLY files in each encoding, generated once and kept in a cache directory.
#pragma once

#include <cstdint>
#include <string>

// torus: triangles, vertices with normals and colours; torus_xyz: the same
// triangles, vertices of x y z only; quads and mixed: four-corner faces;
// bunny: triangles laid out as the Stanford bunny's file (35,947 vertices of
// x y z confidence intensity, 69,451 faces); tiny: a triangle mesh of about
// a kilobyte in ASCII; splats: a 3-D Gaussian-splatting file (62 floats a
// vertex, no faces); points: a scan with normals, the torus's vertices of
// float x y z nx ny nz and no faces.
enum ModelKind {
  MODEL_TORUS,
  MODEL_TORUS_XYZ,
  MODEL_QUADS,
  MODEL_MIXED,
  MODEL_BUNNY,
  MODEL_TINY,
  MODEL_SPLATS,
  MODEL_POINTS
};
enum ModelEncoding { ENCODING_ASCII, ENCODING_LITTLE_ENDIAN, ENCODING_BIG_ENDIAN };

// What a model file holds. All models lie on a torus grid of rings x segments
// vertices, so that every face is valid and every normal is the true one.
struct ModelShape {
  ModelKind kind = MODEL_TORUS;
  std::int32_t rings = 0;     // around the main circle
  std::int32_t segments = 0;  // around the tube
  std::int64_t vertices = 0;
  std::int64_t faces = 0;
  std::int64_t edges = 0;      // "mixed" only: an element after the faces
  std::int32_t materials = 0;  // "mixed" only: an element before the vertices
};

struct ModelFile {
  std::string path;
  std::int64_t bytes = 0;
  bool generated = false;  // false when the cached copy was reused
  double seconds = 0;      // spent writing it
};

const char* ModelName(ModelKind kind);
// Short names for tables and file names: "ascii", "binary_le", "binary_be".
const char* EncodingLabel(ModelEncoding encoding);

// Whether the model's faces are all triangles.
bool IsTriangleModel(ModelKind kind);

// The shape of a model at a size scale: 1 gives 1,000,000 vertices for the
// two tori, the splats and the points and 250,000 for quads and mixed; the counts grow
// linearly with it. The bunny and the tiny model keep their sizes whatever
// the scale. Throws std::invalid_argument when the counts leave the int32
// index range.
ModelShape ShapeModel(ModelKind kind, double scale);

// The model's file in directory, written first when it is missing or was
// written from other parameters. Throws std::runtime_error on I/O failure.
ModelFile ProvideModel(const std::string& directory, const ModelShape& shape, ModelEncoding encoding);
