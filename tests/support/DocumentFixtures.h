// Tests - files that hold more than a scene uses: a splat file, a UTM scan in doubles, a scan with
// intensity and confidence, a mesh with per-face colours and texture coordinates, and a file of
// cameras, edges, materials and comments, each in any of the three encodings.
#pragma once

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/PlyWriter.h"

namespace fixtures {

// A float whose text and bits the writers must keep: ordinary values,
// negative zero, a denormal, large and tiny magnitudes.
inline float OddFloat(std::mt19937& random) {
  static const float specials[] = {-0.0f, 1e-45f, 3.4028235e38f, 1.17549435e-38f, 0.1f, -1e10f};
  const std::uint32_t pick = random() % 16;
  if (pick < 6) return specials[pick];
  return std::uniform_real_distribution<float>(-100, 100)(random);
}

struct Fixture {
  std::string name;
  std::string (*bytes)(PlyEncoding);
};

// 3-D Gaussian splats: x y z nx ny nz f_dc_0..2 f_rest_0..44 opacity
// scale_0..2 rot_0..3, all float, and no faces.
inline std::string Splats(PlyEncoding encoding) {
  std::vector<std::string> names = {"x", "y", "z", "nx", "ny", "nz", "f_dc_0", "f_dc_1", "f_dc_2"};
  for (int i = 0; i < 45; ++i) names.push_back("f_rest_" + std::to_string(i));
  for (const char* n : {"opacity", "scale_0", "scale_1", "scale_2", "rot_0", "rot_1", "rot_2", "rot_3"})
    names.push_back(n);
  const int splats = 40;
  PlyWriter ply(encoding);
  ply.Declare("element vertex " + std::to_string(splats));
  for (const std::string& name : names) ply.Declare("property float " + name);
  std::mt19937 random(7);
  for (int s = 0; s < splats; ++s) {
    for (std::size_t k = 0; k < names.size(); ++k) ply.Put("float", OddFloat(random));
    ply.EndLine();
  }
  return ply.Bytes();
}

// A UTM scan: double x y z (x about 5e5, y about 4.1e6, a millimetre
// apart), uchar colours, float intensity.
inline std::string UtmScan(PlyEncoding encoding) {
  const int points = 500;
  PlyWriter ply(encoding);
  ply.Declare("comment UTM zone 33N")
      .Declare("element vertex " + std::to_string(points))
      .Declare("property double x")
      .Declare("property double y")
      .Declare("property double z")
      .Declare("property uchar red")
      .Declare("property uchar green")
      .Declare("property uchar blue")
      .Declare("property float intensity");
  for (int i = 0; i < points; ++i) {
    ply.Put("double", 512345.6789 + (i % 25) * 0.0013)
        .Put("double", 4100000.0 + i * 0.001)
        .Put("double", 123.456 + i * 1e-7)
        .Put("uchar", i % 256)
        .Put("uchar", 255 - i % 256)
        .Put("uchar", 7)
        .Put("float", float(i) / 7)
        .EndLine();
  }
  return ply.Bytes();
}

// A laser scan as scanners write it: float x y z, intensity, confidence,
// a label, a double scalar field, a quality, and sized type names.
inline std::string IntensityScan(PlyEncoding encoding) {
  const int points = 120;
  PlyWriter ply(encoding);
  ply.Declare("obj_info scanner: test rig")
      .Declare("element vertex " + std::to_string(points))
      .Declare("property float32 x")
      .Declare("property float32 y")
      .Declare("property float32 z")
      .Declare("property float intensity")
      .Declare("property float confidence")
      .Declare("property int16 label")
      .Declare("property double scalar_Distance")
      .Declare("property uint8 quality");
  std::mt19937 random(11);
  for (int i = 0; i < points; ++i) {
    ply.Put("float", OddFloat(random)).Put("float", OddFloat(random)).Put("float", OddFloat(random));
    ply.Put("float", OddFloat(random)).Put("float", float(i) / 120);
    ply.Put("short", i - 60).Put("double", 1.0 / (i + 1)).Put("uchar", i * 2).EndLine();
  }
  return ply.Bytes();
}

// A textured mesh as photogrammetry tools write it: a TextureFile comment,
// per-face colours, texture coordinates (6 floats a triangle) and a
// material index, and one quad among the triangles.
inline std::string TexturedMesh(PlyEncoding encoding) {
  PlyWriter ply(encoding);
  ply.Declare("comment TextureFile mesh_texture.png")
      .Declare("element vertex 5")
      .Declare("property float x")
      .Declare("property float y")
      .Declare("property float z")
      .Declare("element face 4")
      .Declare("property list uchar int vertex_indices")
      .Declare("property list uchar float texcoord")
      .Declare("property uchar red")
      .Declare("property uchar green")
      .Declare("property uchar blue")
      .Declare("property int material_index");
  const float points[5][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 1}};
  for (const auto& p : points) ply.Put("float", p[0]).Put("float", p[1]).Put("float", p[2]).EndLine();
  const int faces[4][3] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}};
  for (int f = 0; f < 4; ++f) {
    ply.Put("uchar", 3);
    for (int v : faces[f]) ply.Put("int", v);
    ply.Put("uchar", 6);
    for (int k = 0; k < 6; ++k) ply.Put("float", 0.125 * (f + k));
    ply.Put("uchar", 60 * f).Put("uchar", 255 - 60 * f).Put("uchar", 128).Put("int", f % 2).EndLine();
  }
  return ply.Bytes();
}

// Elements a scene does not use, with comments and obj_info among the
// declarations: a camera, the vertices, edges, a material.
inline std::string CamerasEdgesMaterials(PlyEncoding encoding) {
  PlyWriter ply(encoding);
  ply.Declare("comment made by hand")
      .Declare("obj_info num_cols 2")
      .Declare("element camera 1")
      .Declare("property float view_px")
      .Declare("property float view_py")
      .Declare("property float view_pz")
      .Declare("property int viewportx")
      .Declare("comment  two spaces, and a tab\tinside")
      .Declare("element vertex 3")
      .Declare("property float x")
      .Declare("property float y")
      .Declare("property float z")
      .Declare("property char flags")
      .Declare("element edge 2")
      .Declare("property int vertex1")
      .Declare("property uint vertex2")
      .Declare("property ushort crease")
      .Declare("element material 1")
      .Declare("property uchar ambient_red")
      .Declare("property double ambient_coeff")
      .Declare("property list uint short texture_ids")
      .Declare("comment the last comment");
  ply.Put("float", 1.5).Put("float", -2.25).Put("float", 10).Put("int", 640).EndLine();
  const float points[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (int v = 0; v < 3; ++v)
    ply.Put("float", points[v][0])
        .Put("float", points[v][1])
        .Put("float", points[v][2])
        .Put("char", v - 1)
        .EndLine();
  ply.Put("int", 0).Put("uint", 1).Put("ushort", 65535).EndLine();
  ply.Put("int", 1).Put("uint", 4000000000.0).Put("ushort", 0).EndLine();
  ply.Put("uchar", 200)
      .Put("double", 0.1)
      .Put("uint", 3)
      .Put("short", -1)
      .Put("short", 2)
      .Put("short", 32767)
      .EndLine();
  return ply.Bytes();
}

inline const std::vector<Fixture>& All() {
  static const std::vector<Fixture> all = {{"splats", Splats},
                                           {"utm_scan", UtmScan},
                                           {"intensity_scan", IntensityScan},
                                           {"textured_mesh", TexturedMesh},
                                           {"cameras_edges_materials", CamerasEdgesMaterials}};
  return all;
}

}  // namespace fixtures
