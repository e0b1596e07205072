// Tests - a model file as Assimp, a peer reader, reads it: plain arrays of its one mesh, compared bit for
// bit.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#ifdef OSTREL_HAVE_ASSIMP
#include <assimp/scene.h>

#include <assimp/Importer.hpp>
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
  std::string error;             // empty when the file was read
  std::vector<float> points;     // x y z per vertex
  std::vector<float> normals;    // x y z per vertex
  std::vector<float> colours;    // r g b a per vertex, from colour set 0
  std::vector<float> texCoords;  // u v per vertex, from texture coordinate set 0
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
    if (m.HasNormals())
      mesh.normals.insert(mesh.normals.end(), {m.mNormals[i].x, m.mNormals[i].y, m.mNormals[i].z});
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

// True when both hold the same floats, bit for bit, or within `ulps` steps
// of the float grid of each other, a NaN matching any NaN when `nanBits` is
// false; otherwise names the first that differs (a whole
// model's arrays would be too long to print).
inline testing::AssertionResult SameFloats(const std::vector<float>& actual,
                                           const std::vector<float>& expected, std::uint32_t ulps = 0,
                                           bool nanBits = true) {
  if (actual.size() != expected.size())
    return testing::AssertionFailure() << actual.size() << " values, expected " << expected.size();
  // Floats of one sign, ordered as their bits; -0 and 0 are one apart.
  auto ordered = [](float value) {
    std::int64_t bits;
    std::uint32_t raw;
    std::memcpy(&raw, &value, sizeof raw);
    bits = raw & 0x80000000u ? -std::int64_t(raw & 0x7fffffffu) - 1 : std::int64_t(raw);
    return bits;
  };
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (!nanBits && std::isnan(actual[i]) && std::isnan(expected[i])) continue;
    const std::int64_t a = ordered(actual[i]), e = ordered(expected[i]);
    if ((a > e ? a - e : e - a) > std::int64_t(ulps))
      return testing::AssertionFailure() << "value " << i << " is " << actual[i] << ", expected "
                                         << expected[i] << " (" << (a > e ? a - e : e - a) << " steps apart)";
  }
  return testing::AssertionSuccess();
}
