// PLY document - a PLY file as its header declares it and its data section holds it, reachable by name.
#include "PlyDocument.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace ostrel {

namespace {

// Stores the values of a PLY file's properties, one column per property, and hands them out as
// views found by name or position. A column either owns its bytes or points into storage that
// belongs to something else, and the views read both kinds through the same calls. An owned column
// is filled in a fixed order: StartScalars or StartList, then the values (for a list, AddItems and
// EndItems in turn), then Hold, which sets the size that views report. `elements` and `columns`
// run in parallel, so whatever extends one must extend the other.
const struct {
  const char* name;
  // Row i belongs to the PlyType whose value is i, so the rows must keep the enum's order:
  // PlyType::Int is 5, and row 5 is "int" with 4 bytes.
  std::size_t size;
} kTypes[] = {{"", 0},    {"char", 1}, {"uchar", 1}, {"short", 2}, {"ushort", 2},
              {"int", 4}, {"uint", 4}, {"float", 4}, {"double", 8}};

// One value of type T from its bytes, which need not be aligned.
template <typename T>
double Load(const unsigned char* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return double(value);
}

double ValueToDouble(PlyType type, const unsigned char* bytes) {
  switch (type) {
    case PlyType::Char:
      return Load<std::int8_t>(bytes);
    case PlyType::UChar:
      return Load<std::uint8_t>(bytes);
    case PlyType::Short:
      return Load<std::int16_t>(bytes);
    case PlyType::UShort:
      return Load<std::uint16_t>(bytes);
    case PlyType::Int:
      return Load<std::int32_t>(bytes);
    case PlyType::UInt:
      return Load<std::uint32_t>(bytes);
    case PlyType::Float:
      return Load<float>(bytes);
    case PlyType::Double:
      return Load<double>(bytes);
    case PlyType::None:
      break;
  }
  // Reached for None and for a value outside the enum; no byte is read.
  return 0;
}

}  // namespace

std::size_t PlyTypeSize(PlyType type) {
  const auto i = std::size_t(type);
  // A value beyond the table, such as one cast from a stray byte, gives 0 instead of a read past
  // the last row.
  return i < sizeof kTypes / sizeof kTypes[0] ? kTypes[i].size : 0;
}

const char* PlyTypeName(PlyType type) {
  const auto i = std::size_t(type);
  return i < sizeof kTypes / sizeof kTypes[0] ? kTypes[i].name : "";
}

double PlyScalarView::Double(std::size_t i) const {
  // With a nonzero scale the bytes hold a float, whatever valueType says. At a scale of 255, a
  // held 0.5 makes 127.5, which lround takes away from zero to 128.
  if (scale != 0) {
    float onScale;
    std::memcpy(&onScale, first + i * stride, sizeof onScale);
    return double(std::lround(double(onScale) * double(scale)));
  }
  return ValueToDouble(valueType, first + i * stride);
}

std::vector<double> PlyScalarView::ToDouble() const {
  std::vector<double> all(count);
  for (std::size_t i = 0; i < count; ++i) all[i] = Double(i);
  return all;
}

std::size_t PlyListView::Count(std::size_t i) const {
  // Offsets 0, 3, 3, 7 describe three instances with 3, 0 and 4 items.
  if (offsets) return std::size_t(offsets[i + 1] - offsets[i]);
  std::int32_t n;
  std::memcpy(&n, record(owner, i), sizeof n);
  // A negative count in a record reads as an empty list; cast directly, it would become a huge
  // size.
  return n > 0 ? std::size_t(n) : 0;
}

const unsigned char* PlyListView::ItemBytes(std::size_t i) const {
  // Offsets count items, not bytes: an offset of 3 in a column of 4-byte items lies 12 bytes in.
  if (offsets) return itemBytes + offsets[i] * PlyTypeSize(items);
  return record(owner, i) + sizeof(std::int32_t);
}

double PlyListView::ItemDouble(std::size_t i, std::size_t k) const {
  return ValueToDouble(items, ItemBytes(i) + k * PlyTypeSize(items));
}

// PlyBytes

PlyBytes::~PlyBytes() { Release(); }

// Copies the `used` bytes, not the whole room, so a copy can be smaller than its source, and
// values written but not yet counted by Hold do not come along.
PlyBytes::PlyBytes(const PlyBytes& other) {
  if (other.used == 0) return;
  Reserve(other.used, 0);
  std::memcpy(data, other.data, other.used);
  used = other.used;
}

PlyBytes& PlyBytes::operator=(const PlyBytes& other) {
  if (this != &other) {
    // The copy is made before anything here changes, so if the heap cannot supply it, this object
    // still has its old bytes.
    PlyBytes copy(other);
    *this = std::move(copy);
  }
  return *this;
}

PlyBytes::PlyBytes(PlyBytes&& other) noexcept : data(other.data), room(other.room), used(other.used) {
  // The source must forget the block, or both destructors would free it.
  other.data = nullptr;
  other.room = other.used = 0;
}

PlyBytes& PlyBytes::operator=(PlyBytes&& other) noexcept {
  // Without this test, moving an object onto itself would free the very bytes it is about to take.
  if (this != &other) {
    Release();
    data = other.data;
    room = other.room;
    used = other.used;
    other.data = nullptr;
    other.room = other.used = 0;
  }
  return *this;
}

void PlyBytes::Reserve(std::size_t bytes, std::size_t keep) {
  // Room never shrinks here, so a column started again reuses its block. Past this line `bytes` is
  // at least 1, and a null result can only mean that the heap refused.
  if (bytes <= room) return;
  // realloc keeps the bytes held; a fresh block when nothing is to be kept.
  void* grown = keep > 0 ? std::realloc(data, bytes) : std::malloc(bytes);
  // Thrown before any member changes: after a failed malloc or realloc the old block is still
  // valid and still owned.
  if (!grown) throw std::bad_alloc();
  // Only the malloc path leaves an old block to free; realloc has already dealt with it.
  if (keep == 0) std::free(data);
  data = static_cast<unsigned char*>(grown);
  room = bytes;
}

void PlyBytes::Release() {
  std::free(data);
  data = nullptr;
  room = used = 0;
}

// PlyColumn

void PlyColumn::StartScalars(std::size_t width, std::size_t room) {
  list = false;
  valueWidth = width;
  size = items = started = 0;
  // Clearing the shared pointers is what turns the column into an owning one, so a caller that
  // still needs them must save them first, as Detach does.
  sharedFirst = nullptr;
  sharedRecord = nullptr;
  values.Reserve(width * room, 0);
}

void PlyColumn::StartList(std::size_t itemWidth, std::size_t instances, std::size_t itemRoom) {
  list = true;
  valueWidth = itemWidth;
  size = items = started = 0;
  sharedFirst = nullptr;
  sharedRecord = nullptr;
  // One offset more than there are instances, since each instance needs both a start and an end.
  offsets.Reserve((instances + 1) * sizeof(std::uint64_t), 0);
  // The block comes unwritten from the heap. Only the leading 0 is set here; EndItems writes each
  // later offset.
  std::memset(offsets.Data(), 0, sizeof(std::uint64_t));
  values.Reserve(itemWidth * itemRoom, 0);
}

unsigned char* PlyColumn::AddItems(std::size_t n) {
  // The next instance ends at offset number started + 1, so started + 2 offsets must fit: 16 bytes
  // for the first instance.
  const std::size_t need = (started + 2) * sizeof(std::uint64_t);
  if (need > offsets.Room()) offsets.Reserve(std::max(need, offsets.Room() * 2), offsets.Room());
  const std::size_t bytes = (items + n) * valueWidth;
  // Doubling keeps the copying small over many calls: 10 items of 4 bytes in a full 40-byte block,
  // plus one more, need 44 bytes and get 80. Only the finished items are kept.
  if (bytes > values.Room()) values.Reserve(std::max(bytes, values.Room() * 2), items * valueWidth);
  // Good until the next AddItems, which may move the block. It can be null when n is 0 and no room
  // was ever made.
  return values.Data() + items * valueWidth;
}

// Closes the instance opened by the last AddItems; n must not exceed the number asked for there.
// Lists of 3, 0 and 4 items leave the offsets 0, 3, 3, 7.
void PlyColumn::EndItems(std::size_t n) {
  items += n;
  ++started;
  const std::uint64_t end = items;
  std::memcpy(offsets.Data() + started * sizeof end, &end, sizeof end);
}

void PlyColumn::Hold(std::size_t n) {
  if (list) {
    // Offsets past `started` were never written, so the end must not be read from there.
    if (n > started) n = started;
    std::uint64_t end = 0;
    std::memcpy(&end, offsets.Data() + n * sizeof end, sizeof end);
    // Taking the end offset drops the items behind it: with offsets 0, 3, 3, 7, Hold(2) leaves 3
    // items, and a later AddItems continues from there.
    items = std::size_t(end);
    started = n;
    values.used = items * valueWidth;
    offsets.used = (n + 1) * sizeof end;
  } else {
    // n must lie within the room that StartScalars made, because a copy of the column reads this
    // many bytes.
    values.used = n * valueWidth;
  }
  size = n;
}

void PlyColumn::ShareScalars(const unsigned char* first, PlyType type, std::size_t stride, std::size_t n,
                             float scale) {
  list = false;
  values.Release();
  // The width of the declared type, even when a nonzero scale means that floats are stored: a
  // UChar column gets 1 here, and Detach writes its values that wide.
  valueWidth = PlyTypeSize(type);
  sharedFirst = first;
  sharedStride = stride;
  sharedType = type;
  sharedScale = scale;
  size = n;
}

void PlyColumn::ShareList(const void* owner, const unsigned char* (*recordAt)(const void*, std::size_t),
                          std::size_t itemWidth, std::size_t n) {
  list = true;
  // Both blocks go, so a shared list counts nothing in OwnedBytes.
  values.Release();
  offsets.Release();
  valueWidth = itemWidth;
  sharedOwner = owner;
  sharedRecord = recordAt;
  size = n;
}

// Reads the shared values one by one into an owned column of the same type and size. A column that
// shares nothing falls through both branches unchanged.
void PlyColumn::Detach() {
  if (sharedFirst) {
    // Taken into locals first, because StartScalars clears sharedFirst and sets size to 0.
    const unsigned char* first = sharedFirst;
    const std::size_t stride = sharedStride;
    const float scale = sharedScale;
    const PlyType type = sharedType;
    const std::size_t n = size;
    StartScalars(valueWidth, n);
    for (std::size_t i = 0; i < n; ++i) {
      unsigned char* to = ValueAt(i);
      if (scale == 0) {
        // Values already in their own type are copied as they are; the stride's gaps close up, and
        // they end side by side.
        std::memcpy(to, first + i * stride, valueWidth);
        continue;
      }
      float onScale;
      std::memcpy(&onScale, first + i * stride, sizeof onScale);
      const long value = std::lround(double(onScale) * double(scale));
      switch (type) {
        case PlyType::Char: {
          const auto v = std::int8_t(value);
          std::memcpy(to, &v, 1);
          break;
        }
        case PlyType::UChar: {
          const auto v = std::uint8_t(value);
          std::memcpy(to, &v, 1);
          break;
        }
        case PlyType::Short: {
          const auto v = std::int16_t(value);
          std::memcpy(to, &v, 2);
          break;
        }
        // Takes UShort, the one type of one or two bytes not named above.
        default: {
          const auto v = std::uint16_t(value);
          std::memcpy(to, &v, 2);
          break;
        }
      }
    }
    Hold(n);
  } else if (sharedRecord) {
    const void* owner = sharedOwner;
    const auto recordAt = sharedRecord;
    const std::size_t n = size;
    // The total number of items is not known yet, so no item room is made and AddItems grows the
    // block as records are read.
    StartList(valueWidth, n, 0);
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char* at = recordAt(owner, i);
      std::int32_t count;
      std::memcpy(&count, at, sizeof count);
      const std::size_t k = count > 0 ? std::size_t(count) : 0;
      unsigned char* to = AddItems(k);
      // When the first records are empty, `to` can still be null, and memcpy must not be given a
      // null pointer even for 0 bytes.
      if (k > 0) std::memcpy(to, at + sizeof count, k * valueWidth);
      EndItems(k);
    }
    Hold(n);
  }
}

// PlyDocument

PlyDocument::~PlyDocument() = default;

std::shared_ptr<PlyDocument> PlyDocument::Make() { return std::make_shared<PlyDocument>(); }

// The pointer leads into `elements`, so adding an element may leave it dangling.
const PlyElementInfo* PlyDocument::FindElement(const std::string& name) const {
  for (const PlyElementInfo& element : elements)
    if (element.name == name) return &element;
  return nullptr;
}

namespace {

// The element and property of those names, or why there is none.
template <typename Document>
bool Locate(Document& document, const std::string& element, const std::string& property, std::size_t& e,
            std::size_t& p, std::string& reason) {
  const auto& elements = document.Elements();
  // Stops at the first element of that name; when it lacks the property, later elements of the
  // same name are not searched.
  for (e = 0; e < elements.size() && elements[e].name != element; ++e) {
  }
  if (e == elements.size()) {
    reason = "no element \"" + element + "\"";
    return false;
  }
  const auto& properties = elements[e].properties;
  for (p = 0; p < properties.size() && properties[p].name != property; ++p) {
  }
  if (p == properties.size()) {
    reason = "element " + element + " has no property \"" + property + "\"";
    return false;
  }
  // Checked here so that the caller gets the recorded reason rather than an empty view without
  // one.
  if (!properties[p].kept) {
    reason = element + " " + property + ": " + properties[p].notKept;
    return false;
  }
  return true;
}

}  // namespace

PlyScalarView PlyDocument::Scalar(const std::string& element, const std::string& property) const {
  PlyScalarView view;
  std::size_t e = 0, p = 0;
  // On failure Locate has already put the reason in the view; on success the overload by position
  // makes a fresh view and checks for a list.
  if (!Locate(*this, element, property, e, p, view.reason)) return view;
  return Scalar(e, p);
}

PlyListView PlyDocument::List(const std::string& element, const std::string& property) const {
  PlyListView view;
  std::size_t e = 0, p = 0;
  if (!Locate(*this, element, property, e, p, view.reason)) return view;
  return List(e, p);
}

PlyScalarView PlyDocument::Scalar(std::size_t e, std::size_t p) const {
  PlyScalarView view;
  if (e >= elements.size() || p >= elements[e].properties.size()) {
    view.reason = "no such property";
    return view;
  }
  const PlyPropertyInfo& info = elements[e].properties[p];
  if (!info.kept) {
    view.reason = elements[e].name + " " + info.name + ": " + info.notKept;
    return view;
  }
  if (info.isList) {
    view.reason = elements[e].name + " " + info.name + " is a list";
    return view;
  }
  // The bounds above were tested against `elements` alone, so columns[e] must have an entry for
  // every property listed there.
  const PlyColumn& column = columns[e][p];
  view.valueType = info.type;
  view.count = column.size;
  view.shared = column.sharedFirst != nullptr;
  view.first = view.shared ? column.sharedFirst : column.values.Data();
  // Owned values lie side by side, so their stride is their width.
  view.stride = view.shared ? column.sharedStride : column.valueWidth;
  view.scale = view.shared ? column.sharedScale : 0;
  return view;
}

PlyListView PlyDocument::List(std::size_t e, std::size_t p) const {
  PlyListView view;
  if (e >= elements.size() || p >= elements[e].properties.size()) {
    view.reason = "no such property";
    return view;
  }
  const PlyPropertyInfo& info = elements[e].properties[p];
  if (!info.kept) {
    view.reason = elements[e].name + " " + info.name + ": " + info.notKept;
    return view;
  }
  if (!info.isList) {
    view.reason = elements[e].name + " " + info.name + " is not a list";
    return view;
  }
  const PlyColumn& column = columns[e][p];
  view.counts = info.countType;
  view.items = info.type;
  view.count = column.size;
  // Exactly one of `record` and `offsets` ends up set, and the list view's Count and ItemBytes
  // choose their path by `offsets`.
  if (column.sharedRecord) {
    view.owner = column.sharedOwner;
    view.record = column.sharedRecord;
  } else {
    // The cast is properly aligned because malloc's blocks suit any basic type, std::uint64_t
    // included.
    view.offsets = reinterpret_cast<const std::uint64_t*>(static_cast<const void*>(column.offsets.Data()));
    view.itemBytes = column.values.Data();
  }
  return view;
}

std::string PlyDocument::AddElement(const std::string& name, std::int64_t count) {
  if (name.empty()) return "an element needs a name";
  if (FindElement(name)) return "element " + name + " is already held";
  PlyElementInfo element;
  element.name = name;
  element.count = count;
  element.read = count > 0 ? count : 0;
  elements.push_back(std::move(element));
  // Keeps `columns` as long as `elements`; the new element starts with no properties.
  columns.emplace_back();
  return "";
}

namespace {

// The element to add a property to, or why there is none.
std::string CheckNew(const std::vector<PlyElementInfo>& elements, const std::string& element,
                     const std::string& name, std::size_t count, std::size_t& e) {
  for (e = 0; e < elements.size() && elements[e].name != element; ++e) {
  }
  if (e == elements.size()) return "no element \"" + element + "\"";
  if (name.empty()) return "a property needs a name";
  for (const PlyPropertyInfo& property : elements[e].properties)
    if (property.name == name) return "element " + element + " already has property " + name;
  // Compared with the instances read, not those declared: an element that declares 10 but was read
  // only up to 7 takes 7 values.
  if (std::int64_t(count) != elements[e].read)
    return element + " " + name + ": " + std::to_string(count) + " values for " +
           std::to_string(elements[e].read) + " instances";
  return "";
}

}  // namespace

std::string PlyDocument::AddScalar(const std::string& element, const std::string& name, PlyType type,
                                   const void* values, std::size_t count) {
  std::size_t e = 0;
  if (std::string error = CheckNew(elements, element, name, count, e); !error.empty()) return error;
  if (type == PlyType::None) return element + " " + name + ": no type";
  if (count > 0 && !values) return element + " " + name + ": no values";
  PlyPropertyInfo info;
  info.name = name;
  info.type = type;
  info.typeWord = PlyTypeName(type);
  info.kept = true;
  PlyColumn column;
  const std::size_t width = PlyTypeSize(type);
  column.StartScalars(width, count);
  // For no values, `values` may be null and the column may have no block, so the copy is skipped.
  if (count > 0) std::memcpy(column.ValueAt(0), values, count * width);
  column.Hold(count);
  // The property is listed only after its values are copied, so a heap failure during that copy
  // leaves the document as it was.
  elements[e].properties.push_back(std::move(info));
  columns[e].push_back(std::move(column));
  return "";
}

std::string PlyDocument::AddList(const std::string& element, const std::string& name, PlyType countType,
                                 PlyType itemType, const std::uint64_t* offsets, std::size_t count,
                                 const void* items) {
  std::size_t e = 0;
  if (std::string error = CheckNew(elements, element, name, count, e); !error.empty()) return error;
  if (countType == PlyType::None || itemType == PlyType::None) return element + " " + name + ": no type";
  if (countType == PlyType::Float || countType == PlyType::Double)
    return element + " " + name + ": a list count must be an integer type";
  if (!offsets) return element + " " + name + ": no offsets";
  if (offsets[0] != 0) return element + " " + name + ": the first offset is not 0";
  // The largest count the count type can write.
  const std::uint64_t most = PlyTypeSize(countType) >= 4    ? 0x7fffffffu
                             : countType == PlyType::UChar  ? 255u
                             : countType == PlyType::Char   ? 127u
                             : countType == PlyType::UShort ? 65535u
                                                            : 32767u;
  for (std::size_t i = 0; i < count; ++i) {
    // Must come before the subtraction below, which would wrap to a huge number if the offsets
    // fell.
    if (offsets[i + 1] < offsets[i])
      return element + " " + name + ": offsets fall at instance " + std::to_string(i);
    // With a UChar count, offsets 0, 255, 511 pass at instance 0 and fail at instance 1, whose 256
    // items exceed 255.
    if (offsets[i + 1] - offsets[i] > most)
      return element + " " + name + ": instance " + std::to_string(i) + " has more items than a " +
             PlyTypeName(countType) + " count can say";
  }
  // A null `items` is accepted when every list is empty.
  if (offsets[count] > 0 && !items) return element + " " + name + ": no items";
  PlyPropertyInfo info;
  info.name = name;
  info.isList = true;
  info.type = itemType;
  info.countType = countType;
  info.typeWord = PlyTypeName(itemType);
  info.countTypeWord = PlyTypeName(countType);
  info.kept = true;
  PlyColumn column;
  const std::size_t width = PlyTypeSize(itemType);
  // The first offset is 0, so the last one is the total number of items; with that room made,
  // AddItems never has to grow a block in the loop below.
  column.StartList(width, count, std::size_t(offsets[count]));
  const auto* bytes = static_cast<const unsigned char*>(items);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t n = std::size_t(offsets[i + 1] - offsets[i]);
    if (n > 0)
      std::memcpy(column.AddItems(n), bytes + offsets[i] * width, n * width);
    else
      column.AddItems(0);
    // Called for empty instances too, since each needs its own end offset.
    column.EndItems(n);
  }
  column.Hold(count);
  elements[e].properties.push_back(std::move(info));
  columns[e].push_back(std::move(column));
  return "";
}

namespace {

// The declarations a header of the document holds so far: its format line,
// and each element and property line.
std::size_t Declarations(const std::vector<PlyElementInfo>& elements) {
  // Starts at 1 for the format line. One element with three properties makes 1 + 1 + 3 = 5, so a
  // comment added then stands behind five declarations.
  std::size_t n = 1;
  for (const PlyElementInfo& element : elements) n += 1 + element.properties.size();
  return n;
}

}  // namespace

void PlyDocument::AddComment(const std::string& text) {
  comments.push_back({PlyHeaderLine::Comment, text, Declarations(elements)});
}

void PlyDocument::AddObjInfo(const std::string& text) {
  comments.push_back({PlyHeaderLine::ObjInfo, text, Declarations(elements)});
}

PlyDocument PlyDocument::Detached() const {
  // The copy's shared columns still point at the scene until Detach has run on them, so the scene
  // must stay alive and unchanged during this call.
  PlyDocument copy(*this);
  for (auto& element : copy.columns)
    for (PlyColumn& column : element) column.Detach();
  return copy;
}

// Adds up the room of the blocks, not the bytes in use, so a list that grew by doubling counts for
// more than its items take.
std::size_t PlyDocument::OwnedBytes() const {
  std::size_t bytes = 0;
  for (const auto& element : columns)
    for (const PlyColumn& column : element) bytes += column.OwnedBytes();
  return bytes;
}

}  // namespace ostrel
