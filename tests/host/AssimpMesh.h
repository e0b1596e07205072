// Tests - a model file as Assimp, a peer reader, reads it: plain arrays of its one mesh, compared bit for bit.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifdef OSTREL_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif

// Skips the test when the build found no Assimp to read files with.
#ifdef OSTREL_HAVE_ASSIMP
#define SKIP_WITHOUT_ASSIMP() static_cast<void>(0)
#else
#define SKIP_WITHOUT_ASSIMP() \
  GTEST_SKIP() << "CMake found no Assimp (Debian: libassimp-dev), so nothing is read back with it"
#endif

// The first mesh of what Assimp read, with no post-processing. An attribute
// Assimp did not find is empty.
struct AssimpMesh {
  std::string error;            // empty when the file was read
  std::vector<float> points;    // x y z per vertex
  std::vector<float> normals;   // x y z per vertex
  std::vector<float> colours;   // r g b a per vertex, from colour set 0
  std::vector<float> texCoords; // u v per vertex, from texture coordinate set 0
  std::vector<std::vector<std::uint32_t>> faces;
};

inline AssimpMesh ReadWithAssimp(const std::string& path) {
  AssimpMesh mesh;
#ifdef OSTREL_HAVE_ASSIMP
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path, 0);
  if (!scene) {
    mesh.error = importer.GetErrorString();
    return mesh;
  }
  if (scene->mNumMeshes == 0) {
    mesh.error = "no mesh";
    return mesh;
  }
  const aiMesh& m = *scene->mMeshes[0];
  for (unsigned i = 0; i < m.mNumVertices; ++i) {
    mesh.points.insert(mesh.points.end(), {m.mVertices[i].x, m.mVertices[i].y, m.mVertices[i].z});
    if (m.HasNormals()) mesh.normals.insert(mesh.normals.end(), {m.mNormals[i].x, m.mNormals[i].y, m.mNormals[i].z});
    if (m.HasVertexColors(0)) {
      const aiColor4D& c = m.mColors[0][i];
      mesh.colours.insert(mesh.colours.end(), {c.r, c.g, c.b, c.a});
    }
    if (m.HasTextureCoords(0))
      mesh.texCoords.insert(mesh.texCoords.end(), {m.mTextureCoords[0][i].x, m.mTextureCoords[0][i].y});
  }
  for (unsigned f = 0; f < m.mNumFaces; ++f)
    mesh.faces.emplace_back(m.mFaces[f].mIndices, m.mFaces[f].mIndices + m.mFaces[f].mNumIndices);
#else
  mesh.error = "built without Assimp";
  static_cast<void>(path);
#endif
  return mesh;
}

// True when both hold the same floats, bit for bit; otherwise names the
// first that differs (a whole model's arrays would be too long to print).
inline testing::AssertionResult SameFloats(const std::vector<float>& actual, const std::vector<float>& expected) {
  if (actual.size() != expected.size())
    return testing::AssertionFailure() << actual.size() << " values, expected " << expected.size();
  for (std::size_t i = 0; i < actual.size(); ++i) {
    std::uint32_t a, e;
    std::memcpy(&a, &actual[i], sizeof a);
    std::memcpy(&e, &expected[i], sizeof e);
    if (a != e)
      return testing::AssertionFailure() << "value " << i << " is " << actual[i] << ", expected " << expected[i];
  }
  return testing::AssertionSuccess();
}
