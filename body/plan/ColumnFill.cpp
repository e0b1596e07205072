// Body reader - the document columns an element's plan fills, and the one decoding of values into them.
#include "plan/ColumnFill.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "header/DecimalScan.h"
#include "header/IsSpace.h"
#include "header/NumberScan.h"
#include "header/plyElement.h"
#include "plan/SizeGroup.h"
#include "values/Int32Conversion.h"
#include "values/ReadBinaryValue.h"

namespace {

// Whether the read keeps the property, by the reader's requests.
bool Wanted(const std::vector<ostrel::PlyRequest>& requests, const std::string& element,
            const std::string& name) {
  if (requests.empty()) return true;
  for (const ostrel::PlyRequest& request : requests) {
    if (request.element != element) continue;
    if (request.properties.empty()) return true;
    for (const std::string& property : request.properties)
      if (property == name) return true;
  }
  return false;
}

// Bytes of one value in machine byte order from the file's.
inline void CopyValue(unsigned char* to, const char* from, std::size_t width, bool swap) {
  if (!swap || width == 1) {
    std::memcpy(to, from, width);
    return;
  }
  for (std::size_t b = 0; b < width; ++b) to[b] = static_cast<unsigned char>(from[width - 1 - b]);
}

// The next word of [p, end): its first byte, and `p` left behind it.
inline const char* NextWord(const char*& p, const char* end, const char*& wordEnd) {
  while (p < end && IsSpace(*p)) ++p;
  const char* word = p;
  while (p < end && !IsSpace(*p)) ++p;
  wordEnd = p;
  return word;
}

// A word as the word reads keep it: at most kTokenCapacity bytes.
struct Word {
  char text[ParserPly::kTokenCapacity + 1];
  std::size_t length;
  Word(const char* begin, const char* end) {
    length = std::min<std::size_t>(std::size_t(end - begin), ParserPly::kTokenCapacity);
    if (length > 0) std::memcpy(text, begin, length);
    text[length] = 0;
  }
};

template <typename T>
void Put(unsigned char* to, T value) {
  std::memcpy(to, &value, sizeof value);
}

// An integer word as "%d" reads its leading digits, without its 32-bit
// limit, brought into the type's range; a word without digits is 0.
template <typename T>
T IntegerWord(const Word& word) {
  const char* p = word.text;
  const char* const end = word.text + word.length;
  // One sign at most: "+-5" spells no number.
  if (p < end && *p == '+' && p + 1 < end && p[1] != '-') ++p;
  long long value = 0;
  if (std::from_chars(p, end, value).ec != std::errc()) value = 0;
  if (value < (long long)(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
  if (value > (long long)(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
  return T(value);
}

// A floating-point word as ScanDouble reads it. The in-place scan reads
// the same decimal prefix as ScanDouble and leaves the rarer forms to it;
// its quick form wants text behind the number, so a short word is scanned
// where it lies when whitespace ends it before `limit` (a number never runs
// into whitespace), else from a copy behind zero bytes.
double RealWord(const char* word, const char* wordEnd, const char* limit) {
  double real = 0;
  const std::size_t length = std::size_t(wordEnd - word);
  if (length <= std::size_t(ParserPly::kTokenCapacity) && wordEnd < limit && IsSpace(*wordEnd) &&
      ScanDecimalDouble(word, limit, real))
    return real;
  constexpr std::size_t kShort = 24;
  if (length <= kShort) {
    char padded[kShort + 40] = {};
    if (length > 0) std::memcpy(padded, word, length);
    if (ScanDecimalDouble(padded, padded + sizeof padded, real)) return real;
  }
  const Word kept(word, wordEnd);
  return ScanDouble(kept.text, kept.text + kept.length, real) ? real : 0;
}

// One ASCII value of the type at `to`, from the word [word, wordEnd) in
// text readable up to `limit`: floating-point types scan as a correctly
// rounded double (a float rounds once from it, as the scene's values do),
// integers as above; a word that spells no number is 0.
void AsciiValue(std::int32_t type, const char* word, const char* wordEnd, const char* limit,
                unsigned char* to) {
  switch (type) {
    case TOKEN_FLOAT:
      Put(to, float(RealWord(word, wordEnd, limit)));
      return;
    case TOKEN_DOUBLE:
      Put(to, RealWord(word, wordEnd, limit));
      return;
    default:
      break;
  }
  const Word kept(word, wordEnd);
  switch (type) {
    case TOKEN_CHAR:
      Put(to, IntegerWord<std::int8_t>(kept));
      break;
    case TOKEN_UCHAR:
      Put(to, IntegerWord<std::uint8_t>(kept));
      break;
    case TOKEN_SHORT:
      Put(to, IntegerWord<std::int16_t>(kept));
      break;
    case TOKEN_USHORT:
      Put(to, IntegerWord<std::uint16_t>(kept));
      break;
    case TOKEN_INT:
      Put(to, IntegerWord<std::int32_t>(kept));
      break;
    case TOKEN_UINT:
      Put(to, IntegerWord<std::uint32_t>(kept));
      break;
    default:
      break;
  }
}

// A list's count word as the reads take it (ParserPly::ReadValue).
std::int32_t AsciiCount(std::int32_t type, const Word& word) {
  if (type == TOKEN_FLOAT || type == TOKEN_DOUBLE) {
    double real;
    return ScanDouble(word.text, word.text + word.length, real) ? TruncateToInt32(real) : 0;
  }
  std::int32_t count = 0;
  return ScanInt32(word.text, count) ? count : 0;
}

}  // namespace

ColumnFill::ColumnFill(ParserPly& reader, std::int32_t elementIndex, ElementPlan& elementPlan,
                       std::int32_t room, const std::function<bool(const PlanStep&)>& shared)
    : info(nullptr), columns(nullptr), plan(elementPlan), binary(reader.format != TOKEN_ASCII),
      swap(reader.InputSwapsBytes()), room(room > 0 ? std::size_t(room) : 0) {
  ostrel::PlyDocument* document = reader.document.get();
  if (!document || !reader.elements || elementIndex < 0 ||
      std::size_t(elementIndex) >= document->Elements().size() ||
      elementIndex >= reader.elements->CountItems())
    return;
  const ParserPly::plyElement* record = (*reader.elements)[elementIndex];
  info = &document->MutableElements()[std::size_t(elementIndex)];
  // A document that was not made with this element list has nothing to fill.
  if (info->name != record->name || info->properties.size() != std::size_t(record->properties.CountItems())) {
    info = nullptr;
    return;
  }
  columns = &document->Columns()[std::size_t(elementIndex)];
  columns->resize(info->properties.size());
  // What is not kept says why; a property with no step reads no data.
  std::vector<bool> keep(info->properties.size());
  for (std::size_t p = 0; p < keep.size(); ++p) {
    ostrel::PlyPropertyInfo& property = info->properties[p];
    property.kept = false;
    const bool typed = property.type != ostrel::PlyType::None &&
                       (!property.isList || property.countType != ostrel::PlyType::None);
    property.notKept = !Wanted(reader.Requests(), info->name, property.name) ? "not requested"
                       : !typed                                              ? "its type word names no type"
                                                                             : "its data is not read";
    keep[p] = property.notKept == "its data is not read";
  }
  element = record;
  listSlots.assign(info->properties.size(), -1);
  for (PlanStep& step : plan.steps) {
    step.column = -1;
    const std::int32_t p = PropertyOf(step);
    if (p < 0) continue;
    ostrel::PlyPropertyInfo& property = info->properties[std::size_t(p)];
    if (std::size_t(p) >= keep.size() || !keep[std::size_t(p)]) continue;
    property.kept = true;
    property.notKept.clear();
    property.sceneUses = step.action != StepAction::Skip;
    if (shared(step)) continue;
    step.column = p;
    ostrel::PlyColumn& column = Column(p);
    const std::size_t width = ostrel::PlyTypeSize(property.type);
    if (property.isList) {
      column.StartList(width, std::size_t(room), 0);
      listSlots[std::size_t(p)] = ownLists++;
    } else {
      column.StartScalars(width, std::size_t(room));
    }
    ++own;
  }
  if (plan.fixedWidth == 0) return;
  std::size_t offset = 0;
  for (const PlanStep& step : plan.steps) {
    if (step.column >= 0)
      fixed.push_back({&Column(step.column), offset, std::size_t(ReadWidth(step.property->type))});
    offset += std::size_t(step.width);
  }
}

namespace {

// A strided copy of `count` values of W bytes, byte-swapped when asked.
template <std::size_t W>
void CopyColumn(unsigned char* to, const char* from, std::size_t stride, std::size_t count, bool swap) {
  for (std::size_t k = 0; k < count; ++k, to += W, from += stride) {
    if (!swap) {
      std::memcpy(to, from, W);
    } else {
      for (std::size_t b = 0; b < W; ++b) to[b] = static_cast<unsigned char>(from[W - 1 - b]);
    }
  }
}

}  // namespace

void ColumnFill::FixedRun(std::size_t first, std::size_t count, const char* data) {
  if (first >= room) return;
  if (count > room - first) count = room - first;
  const std::size_t width = plan.fixedWidth;
  for (const Fixed& value : fixed) {
    unsigned char* to = value.column->ValueAt(first);
    const char* from = data + value.offset;
    switch (value.width) {
      case 1:
        CopyColumn<1>(to, from, width, count, false);
        break;
      case 2:
        CopyColumn<2>(to, from, width, count, swap);
        break;
      case 4:
        CopyColumn<4>(to, from, width, count, swap);
        break;
      default:
        CopyColumn<8>(to, from, width, count, swap);
        break;
    }
  }
}

std::int32_t ColumnFill::PropertyOf(const PlanStep& step) const {
  if (!element || step.index < 0 || step.index >= element->properties.CountItems() ||
      element->properties[step.index] != step.property)
    return -1;
  return step.index;
}

std::size_t ColumnFill::BinaryStep(const PlanStep& step, std::size_t index, const char* at,
                                   std::size_t available, ColumnStage* stage) {
  const plyProperty& property = *step.property;
  if (!property.IsList()) {
    const std::size_t width = std::size_t(ReadWidth(property.type));
    if (step.column >= 0 && index != SIZE_MAX) {
      unsigned char* to = Column(step.column).ValueAt(index);
      // A skip that ran past the end of the input leaves a value without
      // its bytes: 0.
      if (available >= width)
        CopyValue(to, at, width, swap);
      else
        std::memset(to, 0, width);
    }
    return std::size_t(step.width);
  }
  const std::size_t countWidth = std::size_t(ReadWidth(property.countType));
  const std::size_t itemWidth = std::size_t(ReadWidth(property.type));
  std::int32_t n = 0;
  if (available >= countWidth) binary_value::Decode(property.countType, at, swap, n);
  // Only the items the input holds: a skip may have run past its end.
  std::size_t items = n > 0 ? std::size_t(n) : 0;
  if (available < countWidth + items * itemWidth)
    items = available > countWidth && itemWidth > 0 ? (available - countWidth) / itemWidth : 0;
  if (step.column >= 0 && index != SIZE_MAX) {
    ostrel::PlyColumn& column = Column(step.column);
    unsigned char* to = stage ? StageItems(*stage, step, items) : column.AddItems(items);
    const char* from = at + countWidth;
    if (items == 0) {
    } else if (!swap || itemWidth == 1)
      std::memcpy(to, from, items * itemWidth);
    else
      for (std::size_t k = 0; k < items; ++k)
        CopyValue(to + k * itemWidth, from + k * itemWidth, itemWidth, swap);
    if (!stage) column.EndItems(items);
  }
  return countWidth + items * itemWidth;
}

unsigned char* ColumnFill::StageItems(ColumnStage& stage, const PlanStep& step, std::size_t items) {
  const std::size_t width = ostrel::PlyTypeSize(info->properties[std::size_t(step.column)].type);
  ColumnStage::List& list = stage.lists[std::size_t(listSlots[std::size_t(step.column)])];
  list.counts.push_back(std::uint32_t(items));
  const std::size_t at = list.items.size();
  list.items.resize(at + items * width);
  return list.items.data() + at;
}

template <typename Decode>
void ColumnFill::Staged(ColumnStage& stage, Decode decode) {
  if (stage.lists.size() < std::size_t(ownLists)) stage.lists.resize(std::size_t(ownLists));
  try {
    decode();
  } catch (const std::bad_alloc&) {
    // Only whole instances are held: the items of this one go.
    for (ColumnStage::List& list : stage.lists) {
      list.counts.resize(stage.held);
      list.items.resize(list.kept);
    }
    throw;
  }
  for (ColumnStage::List& list : stage.lists) list.kept = list.items.size();
  ++stage.held;
}

std::size_t ColumnFill::Binary(std::size_t index, const char* data) {
  // The caller walked the instance: every byte of it is there. An index
  // past the room is measured, not stored.
  const std::size_t stored = index < room ? index : SIZE_MAX;
  const char* const start = data;
  for (const PlanStep& step : plan.steps) data += BinaryStep(step, stored, data, SIZE_MAX);
  return std::size_t(data - start);
}

std::size_t ColumnFill::BinaryInstance(std::size_t index, const char* data, ColumnStage& stage) {
  if (index >= room) return Binary(index, data);
  const char* const start = data;
  Staged(stage, [&] {
    for (const PlanStep& step : plan.steps) data += BinaryStep(step, index, data, SIZE_MAX, &stage);
  });
  return std::size_t(data - start);
}

const char* ColumnFill::AsciiStep(const PlanStep& step, std::size_t index, const char* p, const char* end,
                                  const char* limit, ColumnStage* stage, bool scalars) {
  const plyProperty& property = *step.property;
  const char* wordEnd;
  const char* word = NextWord(p, end, wordEnd);
  if (!property.IsList()) {
    if (scalars && step.column >= 0 && index != SIZE_MAX)
      AsciiValue(property.type, word, wordEnd, limit, Column(step.column).ValueAt(index));
    return p;
  }
  const std::int32_t n = AsciiCount(property.countType, Word(word, wordEnd));
  // No more items than the words the span can hold, whatever the count says.
  const std::size_t items = std::min<std::size_t>(n > 0 ? std::size_t(n) : 0, std::size_t(end - p) / 2 + 1);
  if (step.column < 0 || index == SIZE_MAX) {
    for (std::size_t k = 0; k < items; ++k) NextWord(p, end, wordEnd);
    return p;
  }
  const std::size_t width = ostrel::PlyTypeSize(info->properties[std::size_t(step.column)].type);
  ostrel::PlyColumn& column = Column(step.column);
  unsigned char* const to = stage ? StageItems(*stage, step, items) : column.AddItems(items);
  for (std::size_t k = 0; k < items; ++k) {
    word = NextWord(p, end, wordEnd);
    AsciiValue(property.type, word, wordEnd, limit, to + k * width);
  }
  if (!stage) column.EndItems(items);
  return p;
}

void ColumnFill::AsciiInstance(std::size_t index, const char* begin, const char* end, const char* limit,
                               ColumnStage* stage, bool scalars) {
  if (index >= room) return;
  if (!stage) {
    for (const PlanStep& step : plan.steps) begin = AsciiStep(step, index, begin, end, limit, nullptr, scalars);
    return;
  }
  Staged(*stage, [&] {
    for (const PlanStep& step : plan.steps) begin = AsciiStep(step, index, begin, end, limit, stage, scalars);
  });
}

void ColumnFill::FitStage(ColumnStage& stage, std::size_t instances, std::size_t bytes) {
  stage.Clear();
  if (stage.lists.size() < std::size_t(ownLists)) stage.lists.resize(std::size_t(ownLists));
  // A list's items take no more in the stage than in the input: each item
  // is kept in the width the file gives it.
  for (ColumnStage::List& list : stage.lists) {
    list.counts.reserve(instances);
    list.items.reserve(bytes);
  }
}

void ColumnFill::TakeStage(const ColumnStage& stage, std::size_t instances) {
  instances = std::min(instances, stage.held);
  if (instances == 0) return;
  for (std::size_t p = 0; p < listSlots.size(); ++p) {
    if (listSlots[p] < 0) continue;
    const ColumnStage::List& list = stage.lists[std::size_t(listSlots[p])];
    ostrel::PlyColumn& column = Column(std::int32_t(p));
    const std::size_t width = ostrel::PlyTypeSize(info->properties[p].type);
    const unsigned char* from = list.items.data();
    for (std::size_t k = 0; k < instances; ++k) {
      const std::size_t n = list.counts[k];
      unsigned char* to = column.AddItems(n);
      if (n > 0) std::memcpy(to, from, n * width);
      column.EndItems(n);
      from += n * width;
    }
  }
}

void ColumnFill::Took(std::size_t index, const KAVbinBufferedInput& input) {
  if (index >= room) {
    marks.clear();
    return;
  }
  if (marks.empty()) return;
  // The instance's bytes from its first marked step to its last, where they
  // lie in the window, or read back in one piece.
  const std::uint64_t first = marks.front().start;
  const std::size_t n = std::size_t(marks.back().end - first);
  const char* bytes = input.WindowAt(first, n);
  std::size_t got = n;
  if (!bytes) {
    if (buffer.size() < n) buffer.resize(n);
    got = input.ReadAt(first, buffer.data(), n);
    bytes = buffer.data();
  }
  for (const Span& span : marks) {
    const std::size_t from = std::size_t(span.start - first);
    const std::size_t to = std::min<std::size_t>(std::size_t(span.end - first), got);
    const std::size_t length = to > from ? to - from : 0;
    if (binary)
      BinaryStep(*span.step, index, bytes + from, length);
    else
      AsciiStep(*span.step, index, bytes + from, bytes + from + length, bytes + from + length);
  }
  marks.clear();
}

void ColumnFill::Finish(std::int64_t read) {
  if (!info) return;
  info->read = read;
  for (const PlanStep& step : plan.steps)
    if (step.column >= 0) Column(step.column).Hold(std::size_t(read));
}

bool ColumnFill::Rewalk(const PlanStep& target, std::int32_t property, std::uint64_t start, std::uint64_t end,
                        std::int64_t read, const KAVbinBufferedInput& input) {
  if (!info || read <= 0 || end <= start) return read <= 0;
  // Binary lengths follow from the counts only when every list reads a
  // fixed width per item, as the walks need.
  if (binary)
    for (const PlanStep& step : plan.steps)
      if (step.property->IsList() &&
          (ReadWidth(step.property->type) == 0 || ReadWidth(step.property->countType) == 0))
        return false;
  const std::size_t bytes = std::size_t(end - start);
  std::vector<char> text(bytes);
  if (input.ReadAt(start, text.data(), bytes) != bytes) return false;
  ostrel::PlyColumn& column = Column(property);
  column.StartList(ostrel::PlyTypeSize(info->properties[std::size_t(property)].type), std::size_t(read), 0);
  PlanStep own = target;
  own.column = property;
  const char* const first = text.data();
  std::size_t at = 0;
  for (std::int64_t i = 0; i < read; ++i) {
    for (const PlanStep& step : plan.steps) {
      // The instances were read in full, so their bytes are all there; a
      // walk that leaves them finds other bytes than the reads did.
      if (at > bytes) return false;
      const bool mine = &step == &target;
      const std::size_t index = mine ? std::size_t(i) : SIZE_MAX;
      if (binary)
        at += BinaryStep(mine ? own : step, index, first + at, bytes - at);
      else
        at = std::size_t(AsciiStep(mine ? own : step, index, first + at, first + bytes, first + bytes) - first);
    }
  }
  if (at > bytes) return false;
  column.Hold(std::size_t(read));
  return true;
}
