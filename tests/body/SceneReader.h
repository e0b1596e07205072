// Tests - a whole PLY file read through its body into a scene.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "pMaterial.h"
#include "pScene.h"
#include "support/MemoryReader.h"
#include "support/PlyWriter.h"

using ScenePoints = std::vector<std::vector<float>>;
using SceneFaces = std::vector<std::vector<std::int32_t>>;

// Reads the header and the body of the given bytes, with a scene and a
// default material set up as the parse driver does, and gives the object
// "main" as plain values.
class SceneReader : public MemoryReader {
public:
  enum Source { FromMemory, FromFile };

  // FromFile reads the bytes from a file, through the input's window, rather
  // than as one block in memory.
  explicit SceneReader(const std::string& bytes, Source source = FromMemory) : MemoryReader(bytes) {
    if (source == FromFile) LoadFile(bytes);
    EXPECT_EQ(ReadHeader(), STATUS_OK);
    reader.scene = new pScene("scene", 4, 4, 4, 4, 4, 4);
    reader.material = new pMaterial("default");
    reader.scene->materials.AddItem(reader.material);
    reader.ReadBody();
  }

  // The object the body was read into; the test fails when it is missing.
  pObject& Main() const {
    EXPECT_EQ(reader.scene->objects.CountItems(), 1);
    pObject& object = *reader.scene->objects[0];
    EXPECT_EQ(object.name, "main");
    return object;
  }

  ScenePoints Points() const {
    ScenePoints points;
    const CorvelArray<pPoint3>& vertices = *Main().vertices;
    for (std::int32_t i = 0; i < vertices.CountItems(); ++i)
      points.push_back({vertices[i].x, vertices[i].y, vertices[i].z});
    return points;
  }

  // Each face's indices; every face must carry the default material.
  SceneFaces Faces() const {
    SceneFaces faces;
    const pFaceList& list = Main().faces;
    for (std::int32_t i = 0; i < list.CountItems(); ++i) {
      const pFace& face = *list[i];
      EXPECT_EQ(face.material, reader.material);
      faces.emplace_back(face.Indices(), face.Indices() + face.count);
    }
    return faces;
  }

  // The echo lines that start with the prefix, in order.
  std::vector<std::string> EchoLines(const std::string& prefix) const {
    std::vector<std::string> lines;
    std::istringstream text(Echo());
    for (std::string line; std::getline(text, line);)
      if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
    return lines;
  }
  std::vector<std::string> Warnings() const { return EchoLines("*** warning"); }

private:
  // Writes the bytes to a scratch file and opens it; the open input stays
  // readable once the file is removed.
  void LoadFile(const std::string& bytes) {
    std::string path = ::testing::TempDir() + "scene-reader-XXXXXX";
    const int fd = ::mkstemp(&path[0]);
    ASSERT_GE(fd, 0);
    const bool written = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    ::close(fd);
    ASSERT_TRUE(written);
    EXPECT_EQ(reader.SetInput(entry_ref(path.c_str()), 0), 0) << reader.InputError();
    ::unlink(path.c_str());
  }
};
