// Benchmark peer - one file imported by Assimp, without post-processing, as the reference for ostrel's times.
#include <assimp/cimport.h>
#include <assimp/scene.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: assimp_import FILE\n");
    return 2;
  }
  const aiScene* scene = aiImportFile(argv[1], 0);
  if (!scene) {
    std::fprintf(stderr, "%s: %s\n", argv[1], aiGetErrorString());
    return 1;
  }
  const bool hasMesh = scene->mNumMeshes > 0;
  if (!hasMesh) std::fprintf(stderr, "%s: no mesh imported\n", argv[1]);
  aiReleaseImport(scene);
  return hasMesh ? 0 : 1;
}
