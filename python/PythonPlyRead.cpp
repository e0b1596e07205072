// Python module - a read kept alive for the NumPy arrays that view its document, with packed copies of the
// columns the scene holds in a form of its own.
#include "PythonPlyRead.h"

#include <cstring>

namespace {

template <typename T>
void PackScalars(const ostrel::PlyScalarView& view, unsigned char* to) {
  for (std::size_t i = 0; i < view.size(); ++i) {
    // Exact: the value is an integer of the column's type.
    const T value = T(view.Double(i));
    std::memcpy(to + i * sizeof value, &value, sizeof value);
  }
}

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

// The items of list instance i, which holds at least one.
const void* ItemBytes(const ostrel::PlyListView& view, ostrel::PlyType type, std::size_t i) {
  switch (type) {
    case ostrel::PlyType::Char:
      return view.Items<std::int8_t>(i).data();
    case ostrel::PlyType::UChar:
      return view.Items<std::uint8_t>(i).data();
    case ostrel::PlyType::Short:
      return view.Items<std::int16_t>(i).data();
    case ostrel::PlyType::UShort:
      return view.Items<std::uint16_t>(i).data();
    case ostrel::PlyType::Int:
      return view.Items<std::int32_t>(i).data();
    case ostrel::PlyType::UInt:
      return view.Items<std::uint32_t>(i).data();
    case ostrel::PlyType::Float:
      return view.Items<float>(i).data();
    case ostrel::PlyType::Double:
      return view.Items<double>(i).data();
    case ostrel::PlyType::None:
      break;
  }
  return nullptr;
}

}  // namespace

void PythonPlyRead::Pack() {
  const ostrel::PlyDocument& document = Document();
  const auto& elements = document.Elements();
  packed.resize(elements.size());
  for (std::size_t e = 0; e < elements.size(); ++e) {
    packed[e].resize(elements[e].properties.size());
    for (std::size_t p = 0; p < elements[e].properties.size(); ++p) {
      const ostrel::PlyPropertyInfo& info = elements[e].properties[p];
      if (!info.kept) continue;
      Packed& to = packed[e][p];
      const std::size_t width = ostrel::PlyTypeSize(info.type);
      if (!info.isList) {
        const ostrel::PlyScalarView view = document.Scalar(e, p);
        if (!view.ok() || view.size() == 0 || view.Bytes()) continue;
        to.values.reset(new unsigned char[view.size() * width]);
        PackScalars(view, to.values.get());
        continue;
      }
      const ostrel::PlyListView view = document.List(e, p);
      if (!view.ok() || view.Offsets()) continue;
      const std::size_t n = view.size();
      to.offsets.reset(new std::uint64_t[n + 1]);
      std::uint64_t items = 0;
      to.offsets[0] = 0;
      for (std::size_t i = 0; i < n; ++i) to.offsets[i + 1] = items += view.Count(i);
      to.values.reset(new unsigned char[std::size_t(items) * width + 1]);
      for (std::size_t i = 0; i < n; ++i) {
        const std::size_t k = view.Count(i);
        if (k == 0) continue;
        // Items lie side by side after their count in the record.
        std::memcpy(to.values.get() + to.offsets[i] * width, ItemBytes(view, info.type, i), k * width);
      }
    }
  }
}
