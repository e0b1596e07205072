// Python module - a read kept alive for the NumPy arrays that view its document, with packed copies of the
// columns the scene holds in a form of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "ReadPly.h"

// What ostrel.read hands to Python: the read (the scene and its document:
// the document's float coordinates and the faces' indices are the scene's
// own storage, so both are kept) and, per element and property, the values
// of a column that cannot be viewed in place, packed when first asked for.
// Arrays take this, through the Python object that holds it, as their base.
// Every call may be made by several threads at once, without the
// interpreter's lock.
class PythonPlyRead {
public:
  explicit PythonPlyRead(PlyReadResult result);

  const ostrel::PlyDocument& Document() const { return *read.document; }
  const PlyReadResult& Read() const { return read; }

  // A column's packed copy, values null when the column is viewed in place.
  // Packed: lists the scene holds (a face's indices live in its face
  // record), and integer colour components the scene keeps on its 0..1
  // scale. Made at the first call for the column; throws std::bad_alloc
  // when the heap cannot supply it.
  struct Packed {
    std::unique_ptr<unsigned char[]> values;   // scalars, or a list's items
    std::unique_ptr<std::uint64_t[]> offsets;  // a list's instances + 1
  };
  const Packed& PackedColumn(std::size_t element, std::size_t property);

  // A list column the scene holds whose instances all have `width` items,
  // each instance's items `stride` bytes after the last's: a table that can
  // be viewed in place. first is null when the column is not such a one.
  struct Rows {
    const unsigned char* first = nullptr;
    std::size_t rows = 0, width = 0, stride = 0;
  };
  Rows EvenRows(std::size_t element, std::size_t property) const;

private:
  // The scene's face list when the column is its faces' indices (the one
  // list a scene holds); null otherwise.
  const pFaceList* SceneFaces(const ostrel::PlyListView& view, ostrel::PlyType type) const;

  PlyReadResult read;
  std::mutex packing;
  std::vector<std::vector<std::unique_ptr<Packed>>>
      packed;  // per element, per property; null until asked for
};
