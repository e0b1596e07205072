// Tests - the bundled sample models and what ostrel prints for the unit cube.
#pragma once

#include <string>

// The path of a file in examples/.
inline std::string Example(const std::string& name) { return std::string(PLY_EXAMPLES_DIR) + "/" + name; }

// Everything ostrel prints on standard output for the unit cube of
// examples/cube.ply in any encoding (the summary, then what of the file the
// scene takes): `format` is the echoed format words,
// `scene` the file's name without its directory.
inline std::string CubeEcho(const std::string& format, const std::string& scene) {
  return "format: " + format +
         ", version 1\n"
         "8 vertex\n"
         "  x:float\n"
         "  y:float\n"
         "  z:float\n"
         "6 face\n"
         "  list, count:uchar, vertex_indices:int32\n"
         "parse 8 vertex\n"
         "parse 6 face\n"
         "scene \"" +
         scene +
         "\": colour (0.5, 0.5, 0.5)\n"
         "object \"main\": 8 vertices, 6 faces (0 triangles, 6 quads, 0 other)\n"
         "material \"default material\": colour1 (0.1, 0.1, 0.1) colour2 (0.4, 0.5, 0.6) colour3 (0.4, 0.4, 0.4) "
         "factor 40\n"
         "light \"directional light 1\": direction (-0.5, 0.5, 0.8) colour1 (0.2, 0.2, 0.2) colour2 (1, 1, 1) "
         "colour3 (1, 1, 1)\n"
         "bounds (0, 0, 0) to (1, 1, 1), centre (0.5, 0.5, 0.5), scale 1.1547\n"
         "scene from file: vertex x y z; face vertex_indices\n";
}
