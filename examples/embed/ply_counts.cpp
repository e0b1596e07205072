// Embedding example - reads a PLY file into a scene in-process and prints how many vertices and faces it has.
#include <cstdio>
#include <ostrel/ReadPly.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ply_counts FILE\n");
    return 2;
  }
  PlyReadResult read = ReadPlyFile(argv[1]);
  if (!read.scene) {
    std::fprintf(stderr, "ply_counts: %s: %s\n", argv[1], read.error.c_str());
    return 1;
  }
  const pObject& model = *read.scene->objects[0];  // the object "main"
  std::printf("%d vertices, %d faces\n", int(model.vertices->CountItems()), int(model.faces.CountItems()));
  return 0;
}
