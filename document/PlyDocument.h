// PLY document - a PLY file as its header declares it and its data section holds it, reachable by name.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace ostrel {

// The value types of PLY data. None: the type word names no type.
enum class PlyType : std::uint8_t { None, Char, UChar, Short, UShort, Int, UInt, Float, Double };

// The bytes one value of the type takes (1, 2, 4 or 8); 0 for None.
std::size_t PlyTypeSize(PlyType type);
// The type's name as a header writes it ("char" ... "double"); "" for None.
const char* PlyTypeName(PlyType type);

// The PlyType of a C++ value type; None for any other.
template <typename T>
constexpr PlyType PlyTypeOf() {
  return PlyType::None;
}
template <>
constexpr PlyType PlyTypeOf<std::int8_t>() {
  return PlyType::Char;
}
template <>
constexpr PlyType PlyTypeOf<std::uint8_t>() {
  return PlyType::UChar;
}
template <>
constexpr PlyType PlyTypeOf<std::int16_t>() {
  return PlyType::Short;
}
template <>
constexpr PlyType PlyTypeOf<std::uint16_t>() {
  return PlyType::UShort;
}
template <>
constexpr PlyType PlyTypeOf<std::int32_t>() {
  return PlyType::Int;
}
template <>
constexpr PlyType PlyTypeOf<std::uint32_t>() {
  return PlyType::UInt;
}
template <>
constexpr PlyType PlyTypeOf<float>() {
  return PlyType::Float;
}
template <>
constexpr PlyType PlyTypeOf<double>() {
  return PlyType::Double;
}

// The encoding of the data section. None: the header names no format.
enum class PlyFormat : std::uint8_t { None, Ascii, BinaryLittleEndian, BinaryBigEndian };

// `count` values of T, value i at `first + i * stride` bytes, in the
// machine's byte order. A view: it owns nothing.
template <typename T>
class PlyStrided {
public:
  PlyStrided() = default;
  PlyStrided(const unsigned char* firstValue, std::size_t values, std::size_t bytesApart, float fromScene = 0)
      : first(firstValue), count(values), step(bytesApart), scale(fromScene) {}

  std::size_t size() const { return count; }
  bool empty() const { return count == 0; }
  std::size_t stride() const { return step; }
  // Value i, for i < size().
  T operator[](std::size_t i) const {
    if constexpr (std::is_integral<T>::value) {
      // An integer colour component the scene holds on its 0..1 scale.
      if (scale != 0) {
        float onScale;
        std::memcpy(&onScale, first + i * step, sizeof onScale);
        return T(std::lround(double(onScale) * double(scale)));
      }
    }
    T value;
    std::memcpy(&value, first + i * step, sizeof value);
    return value;
  }
  // The values as one array when they lie side by side; null when they do
  // not (a column shared with the scene's points) or when there are none.
  const T* data() const {
    return count > 0 && step == sizeof(T) && scale == 0
               ? reinterpret_cast<const T*>(static_cast<const void*>(first))
               : nullptr;
  }

private:
  const unsigned char* first = nullptr;
  std::size_t count = 0;
  std::size_t step = 0;
  float scale = 0;  // nonzero: the scene's float times this, rounded, is the value
};

// A comment or obj_info line of the header.
struct PlyHeaderLine {
  enum Kind : std::uint8_t { Comment, ObjInfo };
  Kind kind = Comment;
  // The line after its keyword and the one space or tab behind it, exactly
  // as in the file, without its line end ("TextureFile tex.png").
  std::string text;
  // Where it stood: the declarations before it, each format, element and
  // property line counting one, in the order they stand in the header.
  std::size_t declarationsBefore = 0;
};

// One property of an element, as declared.
struct PlyPropertyInfo {
  std::string name;
  bool isList = false;
  PlyType type = PlyType::None;       // a scalar's type; a list's item type
  PlyType countType = PlyType::None;  // a list's count type; None for a scalar
  std::string typeWord;               // the type word as written ("float32", "flo")
  std::string countTypeWord;          // a list's count type word as written; empty for a scalar
  // Whether the document holds the property's values; when not, why not
  // (for PlyDocument's views).
  bool kept = false;
  std::string notKept;
  // Whether the scene the reader made takes its values (a coordinate, an
  // attribute, a face's indices).
  bool sceneUses = false;
};

// One element, as declared and as read.
struct PlyElementInfo {
  std::string name;
  std::int64_t count = 0;  // instances declared (a negative count declares none)
  std::int64_t read = 0;   // instances read in full: `count` unless the input ends inside the element
  std::vector<PlyPropertyInfo> properties;
};

// A view of one scalar column: one value per instance read, in the
// property's own type, or converted to double. Empty, with error() saying
// why, when the document has no such column. Valid while the document lives
// (and, when SharedWithScene, while the scene it came with lives unchanged).
class PlyScalarView {
public:
  bool ok() const { return reason.empty(); }
  // Why the view is empty ("no element \"camera\""); empty when ok().
  const std::string& error() const { return reason; }
  PlyType type() const { return valueType; }
  std::size_t size() const { return count; }
  // The values in the column's own type; empty when T is not that type.
  template <typename T>
  PlyStrided<T> As() const {
    return PlyTypeOf<T>() == valueType ? PlyStrided<T>(first, count, stride, scale) : PlyStrided<T>();
  }
  // Value i converted to double (exactly: every PLY type converts without
  // loss), for i < size().
  double Double(std::size_t i) const;
  std::vector<double> ToDouble() const;
  // Whether the values are the scene's own storage (float x y z in the points).
  bool SharedWithScene() const { return shared; }
  // The first value's bytes, the values Stride() bytes apart in the
  // column's own type, for a program that views them in place (a NumPy
  // array); null when there are none, or when they are not held in their
  // own type (an integer colour component the scene keeps on its 0..1 scale).
  const unsigned char* Bytes() const { return count > 0 && scale == 0 ? first : nullptr; }
  std::size_t Stride() const { return stride; }

private:
  friend class PlyDocument;
  std::string reason;
  PlyType valueType = PlyType::None;
  const unsigned char* first = nullptr;
  std::size_t count = 0;
  std::size_t stride = 0;
  float scale = 0;
  bool shared = false;
};

// A view of one list column: per instance read, its items in the item type.
// Empty, with error() saying why, when the document has no such column.
// Validity as PlyScalarView's.
class PlyListView {
public:
  bool ok() const { return reason.empty(); }
  const std::string& error() const { return reason; }
  PlyType countType() const { return counts; }
  PlyType itemType() const { return items; }
  std::size_t size() const { return count; }
  // The items of instance i, for i < size() (a negative count held none).
  std::size_t Count(std::size_t i) const;
  template <typename T>
  PlyStrided<T> Items(std::size_t i) const {
    if (PlyTypeOf<T>() != items) return PlyStrided<T>();
    return PlyStrided<T>(ItemBytes(i), Count(i), sizeof(T));
  }
  // Item k of instance i converted to double, for k < Count(i).
  double ItemDouble(std::size_t i, std::size_t k) const;
  // The bytes of instance i's Count(i) items, side by side in the item
  // type, for i < size(); of a column shared with the scene, the record's.
  const unsigned char* ItemBytes(std::size_t i) const;
  // The column's own storage: size() + 1 offsets into ItemData(), which
  // holds every instance's items one after the other; both null for a
  // column shared with the scene (the faces' indices).
  const std::uint64_t* Offsets() const { return offsets; }
  const void* ItemData() const { return offsets ? itemBytes : nullptr; }
  bool SharedWithScene() const { return record != nullptr; }

private:
  friend class PlyDocument;
  std::string reason;
  PlyType counts = PlyType::None;
  PlyType items = PlyType::None;
  std::size_t count = 0;
  const std::uint64_t* offsets = nullptr;
  const unsigned char* itemBytes = nullptr;
  const void* owner = nullptr;
  const unsigned char* (*record)(const void* owner, std::size_t i) = nullptr;
};

// Bytes on the heap that a column owns: malloc'ed, so that room can be made
// without writing it. Copies copy the bytes.
class PlyBytes {
public:
  PlyBytes() = default;
  ~PlyBytes();
  PlyBytes(const PlyBytes& other);
  PlyBytes& operator=(const PlyBytes& other);
  PlyBytes(PlyBytes&& other) noexcept;
  PlyBytes& operator=(PlyBytes&& other) noexcept;

  // Room for `bytes` bytes at least, the first `keep` of those held kept;
  // throws std::bad_alloc when the heap cannot supply it.
  void Reserve(std::size_t bytes, std::size_t keep);
  unsigned char* Data() { return data; }
  const unsigned char* Data() const { return data; }
  std::size_t Room() const { return room; }
  void Release();

private:
  unsigned char* data = nullptr;
  std::size_t room = 0;
  std::size_t used = 0;  // bytes a copy copies
  friend class PlyColumn;
};

// The values of one property. The reader fills a column through the calls
// below; a program reads it through PlyDocument's views.
class PlyColumn {
public:
  // A scalar column of `room` values of `width` bytes, none held yet;
  // throws std::bad_alloc when the heap cannot supply them.
  void StartScalars(std::size_t width, std::size_t room);
  // The bytes of value i, for i < the room made: writers on several
  // threads may fill different values at once.
  unsigned char* ValueAt(std::size_t i) { return values.Data() + i * valueWidth; }
  // A list column with room for `instances` instances, none held yet.
  void StartList(std::size_t itemWidth, std::size_t instances, std::size_t itemRoom);
  // Room for the next instance's `n` items, behind those held; the instance
  // is held once EndItems is called. Throws std::bad_alloc when the heap
  // cannot supply the room.
  unsigned char* AddItems(std::size_t n);
  void EndItems(std::size_t n);
  // Holds `n` instances: for scalars the first n values written; for lists
  // the first n instances added (instances added behind them are dropped).
  void Hold(std::size_t n);
  // Views the scene's storage instead: `n` values of `type` `stride` bytes
  // apart from `first` (with `scale` nonzero, floats that times `scale`
  // round to the integer values), or for a list `n` records, each an int32
  // count directly followed by its items, found by `recordAt(owner, i)`.
  void ShareScalars(const unsigned char* first, PlyType type, std::size_t stride, std::size_t n,
                    float scale = 0);
  void ShareList(const void* owner, const unsigned char* (*recordAt)(const void*, std::size_t),
                 std::size_t itemWidth, std::size_t n);
  // Copies shared values into storage of the column's own (before the scene
  // changes them); throws std::bad_alloc when the heap cannot supply it.
  void Detach();

  std::size_t Size() const { return size; }
  bool IsList() const { return list; }
  bool Shared() const { return sharedFirst != nullptr || sharedRecord != nullptr; }
  // The bytes the column owns.
  std::size_t OwnedBytes() const { return values.Room() + offsets.Room(); }

private:
  friend class PlyDocument;
  bool list = false;
  std::size_t valueWidth = 0;  // a scalar's or an item's
  std::size_t size = 0;        // instances held
  std::size_t items = 0;       // a list's items held
  std::size_t started = 0;     // instances added to a list (Hold drops those behind `size`)
  PlyBytes values;             // scalars, or a list's items
  PlyBytes offsets;            // a list's size + 1 offsets, std::uint64_t each
  const unsigned char* sharedFirst = nullptr;
  std::size_t sharedStride = 0;
  PlyType sharedType = PlyType::None;
  float sharedScale = 0;
  const void* sharedOwner = nullptr;
  const unsigned char* (*sharedRecord)(const void*, std::size_t) = nullptr;
};

// The properties of one element a read keeps in its document (as tinyply's
// requests name them).
struct PlyRequest {
  std::string element;                  // "vertex"
  std::vector<std::string> properties;  // "x", "intensity"; empty: every property of the element
};

// A PLY file's header and data: elements in order, each property's values
// in its declared type (never widened), comments and obj_info in order. The
// reader makes one per file read; a program may build one from its own
// arrays, for a writer. Copies copy every value held, shared ones as views.
class PlyDocument {
public:
  PlyDocument() = default;
  ~PlyDocument();
  PlyDocument(const PlyDocument&) = default;
  PlyDocument& operator=(const PlyDocument&) = default;
  PlyDocument(PlyDocument&&) noexcept = default;
  PlyDocument& operator=(PlyDocument&&) noexcept = default;

  // A new, empty document, owned by the library's own code (so that a
  // document made by a loadable add-on outlives the add-on).
  static std::shared_ptr<PlyDocument> Make();

  PlyFormat format = PlyFormat::None;
  std::string version;                  // the version word as written ("1.0")
  std::vector<PlyHeaderLine> comments;  // comment and obj_info lines, in order
  // Declared instances and read instances of every element, with the
  // properties and which of them are kept.
  const std::vector<PlyElementInfo>& Elements() const { return elements; }
  // The element of that name (the first, when several share it); null when none.
  const PlyElementInfo* FindElement(const std::string& name) const;

  // Typed access by name (the element's first property of that name).
  PlyScalarView Scalar(const std::string& element, const std::string& property) const;
  PlyListView List(const std::string& element, const std::string& property) const;
  // The same by position: property `property` of element `element`, as
  // Elements() lists them (for properties that share a name).
  PlyScalarView Scalar(std::size_t element, std::size_t property) const;
  PlyListView List(std::size_t element, std::size_t property) const;

  // Building. Each returns "" or why nothing was added (a name already
  // used, a length other than the element's count, a type of None).
  // A new element of `count` instances, behind those held.
  std::string AddElement(const std::string& name, std::int64_t count);
  // A scalar property of the element: `count` values of `type`, copied.
  std::string AddScalar(const std::string& element, const std::string& name, PlyType type, const void* values,
                        std::size_t count);
  template <typename T>
  std::string AddScalar(const std::string& element, const std::string& name, const std::vector<T>& values) {
    return AddScalar(element, name, PlyTypeOf<T>(), values.data(), values.size());
  }
  // A list property: per instance, offsets[i] to offsets[i + 1] of the
  // `items` array (count + 1 offsets, rising from 0), copied.
  std::string AddList(const std::string& element, const std::string& name, PlyType countType,
                      PlyType itemType, const std::uint64_t* offsets, std::size_t count, const void* items);
  // A comment or obj_info line behind the declarations added so far.
  void AddComment(const std::string& text);
  void AddObjInfo(const std::string& text);

  // The same document holding every value itself, none shared with a
  // scene; throws std::bad_alloc when the heap cannot supply it.
  PlyDocument Detached() const;

  // For the reader: records and columns in parallel with Elements().
  std::vector<PlyElementInfo>& MutableElements() { return elements; }
  std::vector<std::vector<PlyColumn>>& Columns() { return columns; }
  const std::vector<std::vector<PlyColumn>>& Columns() const { return columns; }
  // The bytes of all columns the document owns.
  std::size_t OwnedBytes() const;

private:
  std::vector<PlyElementInfo> elements;
  std::vector<std::vector<PlyColumn>> columns;  // per element, per property
};

}  // namespace ostrel
