// Python module - a read kept alive for the NumPy arrays that view its document, with packed copies of the
// columns the scene holds in a form of its own.
#include "PythonPlyRead.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Goes through view.Double for each element, so it also serves columns that have no bytes to copy.
// The caller's buffer must hold view.size() values of T; memcpy writes them back to back and needs
// no alignment of it.
template <typename T>
void PackScalars(const ostrel::PlyScalarView& view, unsigned char* to) {
  for (std::size_t i = 0; i < view.size(); ++i) {
    // Exact: the value is an integer of the column's type.
    const T value = T(view.Double(i));
    std::memcpy(to + i * sizeof value, &value, sizeof value);
  }
}

// Picks the C++ type that matches the column's declared type, so that the packed width agrees with
// the PlyTypeSize the buffer was sized by. A column of type None writes nothing.
void PackScalars(const ostrel::PlyScalarView& view, unsigned char* to) {
  switch (view.type()) {
    case ostrel::PlyType::Char:
      return PackScalars<std::int8_t>(view, to);
    case ostrel::PlyType::UChar:
      return PackScalars<std::uint8_t>(view, to);
    case ostrel::PlyType::Short:
      return PackScalars<std::int16_t>(view, to);
    case ostrel::PlyType::UShort:
      return PackScalars<std::uint16_t>(view, to);
    case ostrel::PlyType::Int:
      return PackScalars<std::int32_t>(view, to);
    case ostrel::PlyType::UInt:
      return PackScalars<std::uint32_t>(view, to);
    case ostrel::PlyType::Float:
      return PackScalars<float>(view, to);
    case ostrel::PlyType::Double:
      return PackScalars<double>(view, to);
    case ostrel::PlyType::None:
      break;
  }
}

}  // namespace

PythonPlyRead::PythonPlyRead(PlyReadResult result) : read(std::move(result)) {
  // Document() dereferences the pointer, so a read without a document stops here and leaves the
  // table empty.
  if (!read.document) return;
  packed.resize(Document().Elements().size());
  for (std::size_t e = 0; e < packed.size(); ++e)
    packed[e].resize(Document().Elements()[e].properties.size());
}

// The lock is held for the whole packing, so a second thread asking for the same column waits and
// then finds it finished. The table is sized once in the constructor and a filled slot is never
// replaced, so the returned reference holds as long as this object. A bad index throws from at()
// before the document is touched.
const PythonPlyRead::Packed& PythonPlyRead::PackedColumn(std::size_t e, std::size_t p) {
  std::lock_guard<std::mutex> lock(packing);
  std::unique_ptr<Packed>& slot = packed.at(e).at(p);
  if (slot) return *slot;
  // Built outside the slot and moved in when complete: if an allocation throws, the slot stays
  // null and a later call packs again.
  auto to = std::make_unique<Packed>();
  const ostrel::PlyDocument& document = Document();
  const ostrel::PlyPropertyInfo& info = document.Elements()[e].properties[p];
  const std::size_t width = ostrel::PlyTypeSize(info.type);
  if (!info.isList) {
    const ostrel::PlyScalarView view = document.Scalar(e, p);
    // An empty column, or one whose bytes can be viewed in place, leaves values null, and that
    // result is kept too.
    if (view.ok() && view.size() > 0 && !view.Bytes()) {
      to->values.reset(new unsigned char[view.size() * width]);
      PackScalars(view, to->values.get());
    }
  } else if (const ostrel::PlyListView view = document.List(e, p); view.ok() && !view.Offsets()) {
    const std::size_t n = view.size();
    if (const pFaceList* faces = SceneFaces(view, info.type)) {
      // The scene's faces, a pointer away each rather than a call.
      to->offsets.reset(new std::uint64_t[n + 1]);
      std::uint64_t items = 0;
      to->offsets[0] = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t count = (*faces)[std::int32_t(i)]->count;
        // Running sums: counts 3, 4, 3 give offsets 0, 3, 7, 10, so list i spans offsets[i] to
        // offsets[i + 1]. A negative count adds nothing.
        to->offsets[i + 1] = items += std::uint64_t(count > 0 ? count : 0);
      }
      // The extra byte keeps the size above zero when every list is empty; 10 items of 4 bytes
      // take 41.
      to->values.reset(new unsigned char[std::size_t(items) * width + 1]);
      // SceneFaces accepts only item types of four bytes, so the items fit this pointer's step.
      auto* into = reinterpret_cast<std::int32_t*>(to->values.get());
      for (std::size_t i = 0; i < n; ++i) {
        const pFace* face = (*faces)[std::int32_t(i)];
        const std::size_t k = std::size_t(to->offsets[i + 1] - to->offsets[i]);
        const std::int32_t* from = face->Indices();
        for (std::size_t j = 0; j < k; ++j) into[j] = from[j];
        into += k;
      }
      slot = std::move(to);
      return *slot;
    }
    to->offsets.reset(new std::uint64_t[n + 1]);
    std::uint64_t items = 0;
    to->offsets[0] = 0;
    // The same running sums, taken through the view for lists that SceneFaces does not recognise.
    for (std::size_t i = 0; i < n; ++i) to->offsets[i + 1] = items += view.Count(i);
    to->values.reset(new unsigned char[std::size_t(items) * width + 1]);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t k = std::size_t(to->offsets[i + 1] - to->offsets[i]);
      // Items lie side by side after their count in the record.
      if (k > 0)
        std::memcpy(to->values.get() + to->offsets[i] * width, view.ItemBytes(i), k * width);
    }
  }
  slot = std::move(to);
  return *slot;
}

// Recognises the column by its ends: as many lists as faces, and the first and last list matching
// their faces in count and, when not empty, in address.
const pFaceList* PythonPlyRead::SceneFaces(const ostrel::PlyListView& view, ostrel::PlyType type) const {
  // The one list the scene holds is its object's faces' indices.
  if (ostrel::PlyTypeSize(type) != sizeof(std::int32_t) || view.Offsets() || view.size() == 0 ||
      !read.scene || read.scene->objects.CountItems() < 1)
    return nullptr;
  const pFaceList& faces = read.scene->objects[0]->faces;
  const std::size_t n = view.size();
  if (std::size_t(faces.CountItems()) != n) return nullptr;
  const pFace* first = faces[0];
  const pFace* last = faces[std::int32_t(n - 1)];
  if (view.Count(0) != std::size_t(std::max(first->count, 0)) ||
      view.Count(n - 1) != std::size_t(std::max(last->count, 0)) ||
      (first->count > 0 && view.ItemBytes(0) != static_cast<const void*>(first->Indices())) ||
      (last->count > 0 && view.ItemBytes(n - 1) != static_cast<const void*>(last->Indices())))
    return nullptr;
  return &faces;
}

// Takes no lock, since it never touches the packed copies. An index out of range gives empty Rows
// here, where PackedColumn throws.
PythonPlyRead::Rows PythonPlyRead::EvenRows(std::size_t e, std::size_t p) const {
  const ostrel::PlyDocument& document = Document();
  if (e >= document.Elements().size() || p >= document.Elements()[e].properties.size()) return {};
  const ostrel::PlyPropertyInfo& info = document.Elements()[e].properties[p];
  if (!info.isList || ostrel::PlyTypeSize(info.type) != sizeof(std::int32_t)) return {};
  const ostrel::PlyListView view = document.List(e, p);
  if (!view.ok()) return {};
  // Walked on the scene's faces, where a face is a pointer away rather than a call.
  const pFaceList* list = SceneFaces(view, info.type);
  if (!list) return {};
  const pFaceList& faces = *list;
  const std::size_t n = view.size();
  const pFace* first = faces[0];
  if (first->count <= 0) return {};
  // Addresses compared as numbers: faces in falling order are no table.
  const auto at = [&](std::size_t i) { return reinterpret_cast<std::uintptr_t>(faces[std::int32_t(i)]); };
  Rows rows;
  rows.rows = n;
  rows.width = std::size_t(first->count);
  if (n > 1) {
    // Also keeps the unsigned subtraction below from wrapping around.
    if (at(1) <= at(0)) return {};
    // With a single face this is skipped and the stride stays 0.
    rows.stride = std::size_t(at(1) - at(0));
  }
  // Every face is checked: the same count, at the same step.
  for (std::size_t i = 1; i < n; ++i) {
    const pFace* face = faces[std::int32_t(i)];
    // With faces 0 and 1 at 1000 and 1040 the stride is 40, so face 5 must lie at 1200; one face
    // elsewhere, or of another count, rules out the table.
    if (face->count != first->count || at(i) != at(0) + i * rows.stride) return {};
  }
  rows.first = reinterpret_cast<const unsigned char*>(first->Indices());
  return rows;
}
