// Body reader - the triangles of triangle strips, gathered apart from the faces until the body ends.
#pragma once

#include <cstdint>

#include "CorvelArray.h"

class pFaceList;
class pMaterial;

// Turns strips of vertex indices into triangles of one winding and holds
// them. A strip of k indices s gives the triangles i = 0 .. k-3:
// (s[i], s[i+1], s[i+2]) for even i and (s[i+1], s[i], s[i+2]) for odd i;
// those with two equal indices, the joins between strips, are left out.
class StripTriangles {
public:
  struct Triangle {
    std::int32_t corners[3];
  };

  // Begins a strip: the indices added before it make no triangle with later ones.
  void StartStrip() {
    held = 0;
    odd = false;
  }
  // The strip's next index; a negative one ends the strip, and the next
  // index begins another. A triangle the heap cannot hold is dropped.
  void Add(std::int32_t index) {
    if (index < 0) {
      StartStrip();
      return;
    }
    if (held < 2) {
      (held == 0 ? first : second) = index;
      ++held;
      return;
    }
    const Triangle triangle = odd ? Triangle{{second, first, index}} : Triangle{{first, second, index}};
    if (first != second && first != index && second != index) triangles.AddItem(triangle);
    first = second;
    second = index;
    odd = !odd;
  }

  std::int32_t Count() const { return triangles.CountItems(); }
  const Triangle& operator[](std::int32_t i) const { return triangles[i]; }
  // Drops the triangles after the first `count`.
  void Truncate(std::int32_t count) {
    if (count >= 0 && count < triangles.count) triangles.count = count;
  }

  // Appends each triangle held to `faces`, in order, as a face of
  // `material`, and releases them. A face the list cannot hold is dropped.
  void MoveTo(pFaceList& faces, pMaterial* material);

private:
  CorvelArray<Triangle> triangles{0, 0};
  std::int32_t first = 0, second = 0;  // the strip's last two indices
  int held = 0;                        // how many of those the strip has so far: 0, 1 or 2
  bool odd = false;                    // the strip's next triangle has an odd number
};
