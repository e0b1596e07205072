// Python module - a read kept alive for the NumPy arrays that view its document, with packed copies of the
// columns the scene holds in a form of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ReadPly.h"

// What ostrel.read hands to Python: the read (the scene and its document:
// the document's float coordinates and the faces' indices are the scene's
// own storage, so both are kept) and, per element and property, the values
// of a column that cannot be viewed in place, packed once. Arrays take
// this, through the Python object that holds it, as their base.
class PythonPlyRead {
public:
  explicit PythonPlyRead(PlyReadResult result) : read(std::move(result)) {}

  // Packs what cannot be viewed in place: lists the scene holds (a face's
  // indices live in its face record) and integer colour components the
  // scene keeps on its 0..1 scale. Throws std::bad_alloc when the heap
  // cannot supply it. Needs no Python: it runs with the interpreter free.
  void Pack();

  const ostrel::PlyDocument& Document() const { return *read.document; }
  const PlyReadResult& Read() const { return read; }

  // A column's packed copy; values null when the column is viewed in place.
  struct Packed {
    std::unique_ptr<unsigned char[]> values;   // scalars, or a list's items
    std::unique_ptr<std::uint64_t[]> offsets;  // a list's instances + 1
  };
  const Packed& PackedColumn(std::size_t element, std::size_t property) const {
    return packed[element][property];
  }

private:
  PlyReadResult read;
  std::vector<std::vector<Packed>> packed;  // per element, per property
};
