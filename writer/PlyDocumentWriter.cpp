// PLY writer - a PLY document (read from a file, or built from a program's arrays) written as a PLY file in
// any of the three encodings.
#include "PlyDocumentWriter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ElementBody.h"

namespace ostrel {
namespace {

using writing::ColumnView;
using writing::ElementView;
using writing::ValueType;

ValueType ValueTypeOf(PlyType type) { return ValueType(int(type) - int(PlyType::Char)); }

const char* FormatWord(PlyFormat format) {
  switch (format) {
    case PlyFormat::Ascii:
      return "ascii";
    case PlyFormat::BinaryBigEndian:
      return "binary_big_endian";
    default:
      return "binary_little_endian";
  }
}

bool Representable(const std::string& name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (c <= ' ' || c == 0x7F) return false;
  return true;
}

std::string Subject(const PlyElementInfo& element, const PlyPropertyInfo* property) {
  std::string subject = "element " + element.name;
  if (property) subject += " property " + property->name;
  return subject;
}

// The instances an element writes: those read in full.
std::uint64_t Held(const PlyElementInfo& element) {
  return element.read > 0 ? std::uint64_t(element.read) : 0;
}

// The item type switch of a list stored instance by instance, once per
// instance.
template <typename T>
std::uint64_t ItemsOf(const void* owner, std::uint64_t i, const unsigned char** first) {
  const PlyStrided<T> items = static_cast<const PlyListView*>(owner)->Items<T>(std::size_t(i));
  *first = reinterpret_cast<const unsigned char*>(items.data());
  return items.size();
}

using ItemsFunction = std::uint64_t (*)(const void*, std::uint64_t, const unsigned char**);

ItemsFunction ItemsFunctionFor(PlyType type) {
  switch (type) {
    case PlyType::Char:
      return ItemsOf<std::int8_t>;
    case PlyType::UChar:
      return ItemsOf<std::uint8_t>;
    case PlyType::Short:
      return ItemsOf<std::int16_t>;
    case PlyType::UShort:
      return ItemsOf<std::uint16_t>;
    case PlyType::Int:
      return ItemsOf<std::int32_t>;
    case PlyType::UInt:
      return ItemsOf<std::uint32_t>;
    case PlyType::Float:
      return ItemsOf<float>;
    default:
      return ItemsOf<double>;
  }
}

// A scalar view's values put side by side, for a column that does not
// hold them so (one viewing the scene's arrays).
template <typename T>
void Gather(const void* owner, std::uint64_t first, std::uint64_t n, unsigned char* out) {
  const PlyStrided<T> values = static_cast<const PlyScalarView*>(owner)->As<T>();
  for (std::uint64_t i = 0; i < n; ++i, out += sizeof(T)) {
    const T value = values[std::size_t(first + i)];
    std::memcpy(out, &value, sizeof(T));
  }
}

// The column of a scalar view: its own storage when the values lie side by
// side, else gathered piece by piece.
template <typename T>
void ScalarColumn(const PlyScalarView& view, ColumnView& column) {
  if (const T* data = view.As<T>().data()) {
    column.values = reinterpret_cast<const unsigned char*>(data);
  } else {
    column.owner = &view;
    column.gather = Gather<T>;
  }
}

void ScalarColumnOf(const PlyScalarView& view, ColumnView& column) {
  switch (view.type()) {
    case PlyType::Char:
      return ScalarColumn<std::int8_t>(view, column);
    case PlyType::UChar:
      return ScalarColumn<std::uint8_t>(view, column);
    case PlyType::Short:
      return ScalarColumn<std::int16_t>(view, column);
    case PlyType::UShort:
      return ScalarColumn<std::uint16_t>(view, column);
    case PlyType::Int:
      return ScalarColumn<std::int32_t>(view, column);
    case PlyType::UInt:
      return ScalarColumn<std::uint32_t>(view, column);
    case PlyType::Float:
      return ScalarColumn<float>(view, column);
    default:
      return ScalarColumn<double>(view, column);
  }
}

// The views the bodies are written from, alive while the elements are
// written (the columns point into them).
struct BodySources {
  std::vector<PlyScalarView> scalars;
  std::vector<PlyListView> lists;
};

// The element's kept properties as the body writer takes them. `sources`
// must have room reserved so that its views do not move.
ElementView ElementOf(const PlyDocument& document, std::size_t e, BodySources& sources) {
  const PlyElementInfo& element = document.Elements()[e];
  ElementView view;
  view.count = Held(element);
  for (std::size_t p = 0; p < element.properties.size(); ++p) {
    const PlyPropertyInfo& property = element.properties[p];
    if (!property.kept) continue;
    ColumnView column;
    column.type = ValueTypeOf(property.type);
    if (property.isList) {
      sources.lists.push_back(document.List(e, p));
      const PlyListView& list = sources.lists.back();
      column.countType = ValueTypeOf(property.countType);
      if (list.Offsets()) {
        column.offsets = list.Offsets();
        column.values = static_cast<const unsigned char*>(list.ItemData());
      } else {
        column.owner = &list;
        column.itemsOf = ItemsFunctionFor(property.type);
      }
    } else {
      sources.scalars.push_back(document.Scalar(e, p));
      ScalarColumnOf(sources.scalars.back(), column);
    }
    view.columns.push_back(column);
  }
  return view;
}

std::string Header(const PlyDocument& document, PlyFormat format) {
  // Comments go after the declarations that stood before them, counted as
  // the reader counts them: the format line, then each element and
  // property line.
  std::vector<const PlyHeaderLine*> lines;
  for (const PlyHeaderLine& line : document.comments) lines.push_back(&line);
  std::stable_sort(lines.begin(), lines.end(), [](const PlyHeaderLine* a, const PlyHeaderLine* b) {
    return a->declarationsBefore < b->declarationsBefore;
  });
  std::string text = "ply\n";
  std::size_t declarations = 0, next = 0;
  auto comments = [&] {
    for (; next < lines.size() && lines[next]->declarationsBefore <= declarations; ++next)
      text +=
          (lines[next]->kind == PlyHeaderLine::ObjInfo ? "obj_info " : "comment ") + lines[next]->text + "\n";
  };
  comments();
  text += std::string("format ") + FormatWord(format) + " " +
          (document.version.empty() ? "1.0" : document.version) + "\n";
  ++declarations;
  for (const PlyElementInfo& element : document.Elements()) {
    comments();
    text += "element " + element.name + " " + std::to_string(Held(element)) + "\n";
    ++declarations;
    for (const PlyPropertyInfo& property : element.properties) {
      comments();
      ++declarations;
      // An element of no instances declares every property: none has values.
      if (!property.kept && Held(element) > 0) continue;
      const std::string type = property.typeWord.empty() ? PlyTypeName(property.type) : property.typeWord;
      if (property.isList) {
        const std::string count =
            property.countTypeWord.empty() ? PlyTypeName(property.countType) : property.countTypeWord;
        text += "property list " + count + " " + type + " " + property.name + "\n";
      } else {
        text += "property " + type + " " + property.name + "\n";
      }
    }
  }
  declarations = ~std::size_t(0);
  comments();
  return text + "end_header\n";
}

// Binary data into a regular file: the file is made its full size (its
// room reserved, so that no write into the mapping can meet a full disk)
// and mapped, and every thread writes its pieces straight into it, where
// a stream would copy them through one thread. False, with nothing
// written, when the stream is no such file or it cannot be done.
bool WriteMapped(const std::string& header, const std::vector<ElementView>& elements,
                 writing::BodyEncoding encoding, std::FILE* out, unsigned threads) {
  std::uint64_t total = header.size();
  std::vector<writing::BinaryLayout> layouts;
  for (const ElementView& element : elements) {
    layouts.push_back(writing::LayBinaryBody(element, threads));
    total += layouts.back().Bytes();
  }
  // Small files gain nothing.
  if (total < (std::uint64_t(1) << 22)) return false;
  if (std::fflush(out) != 0) return false;
  const int fd = ::fileno(out);
  struct stat status;
  if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  const off_t start = ::ftello(out);
  if (start < 0 || start != status.st_size) return false;
  // A mapping needs a descriptor that reads too; the stream's may only write.
  const int mapped = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDWR | O_CLOEXEC);
  if (mapped < 0) return false;
  struct stat same;
  bool done = false;
  if (::fstat(mapped, &same) == 0 && same.st_ino == status.st_ino && same.st_dev == status.st_dev &&
      ::posix_fallocate(mapped, start, off_t(total)) == 0) {
    const std::size_t length = std::size_t(start) + std::size_t(total);
    void* map = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, mapped, 0);
    if (map != MAP_FAILED) {
      unsigned char* at = static_cast<unsigned char*>(map) + start;
      std::memcpy(at, header.data(), header.size());
      at += header.size();
      for (std::size_t e = 0; e < elements.size(); ++e) {
        writing::PutBinaryBody(elements[e], layouts[e], encoding, at, threads);
        at += layouts[e].Bytes();
      }
      ::munmap(map, length);
      done = ::fseeko(out, off_t(length), SEEK_SET) == 0;
    }
    // Unmapped or not written: the file is cut back to what it held.
    if (!done && ::ftruncate(mapped, start) != 0) {
    }
  }
  ::close(mapped);
  return done;
}

std::string ErrnoReason(int code) { return code == ENOMEM ? "out of memory" : std::strerror(code); }

}  // namespace

std::string PlyWriteProblem(const PlyDocument& document) {
  for (const PlyHeaderLine& line : document.comments)
    if (line.text.find_first_of("\r\n") != std::string::npos)
      return std::string(line.kind == PlyHeaderLine::ObjInfo ? "obj_info" : "comment") + " '" + line.text +
             "': a header line cannot hold a line end";
  if (!Representable(document.version)) {
    if (!document.version.empty()) return "version '" + document.version + "': not one word";
  }
  const auto& columns = document.Columns();
  for (std::size_t e = 0; e < document.Elements().size(); ++e) {
    const PlyElementInfo& element = document.Elements()[e];
    if (!Representable(element.name)) return Subject(element, nullptr) + ": a name PLY cannot hold";
    for (std::size_t p = 0; p < element.properties.size(); ++p) {
      const PlyPropertyInfo& property = element.properties[p];
      const std::string subject = Subject(element, &property);
      if (property.type == PlyType::None)
        return subject + ": the type word '" + property.typeWord + "' names no type";
      if (property.isList && property.countType == PlyType::None)
        return subject + ": the count type word '" + property.countTypeWord + "' names no type";
      if (!Representable(property.name)) return subject + ": a name PLY cannot hold";
      if (!property.kept) continue;
      const std::size_t held = e < columns.size() && p < columns[e].size() ? columns[e][p].Size() : 0;
      if (held != Held(element))
        return subject + ": " + std::to_string(held) + " values for " + std::to_string(Held(element)) +
               " instances";
      // The lists a document holds itself may have been built longer than
      // their count type says; those it shares with a scene were read
      // through it.
      if (property.isList) {
        const PlyListView list = document.List(e, p);
        const std::uint64_t most = writing::MaxCount(ValueTypeOf(property.countType));
        if (const std::uint64_t* offsets = list.Offsets())
          for (std::size_t i = 0; i < list.size(); ++i)
            if (offsets[i + 1] - offsets[i] > most)
              return subject + ": a list of " + std::to_string(offsets[i + 1] - offsets[i]) +
                     " items, more than its count type " + PlyTypeName(property.countType) + " holds";
      }
    }
  }
  return "";
}

std::string WritePlyDocument(const PlyDocument& document, PlyFormat format, std::FILE* out,
                             unsigned threads) {
  try {
    const std::string problem = PlyWriteProblem(document);
    if (!problem.empty()) return problem;
    if (format == PlyFormat::None) format = document.format;
    if (format == PlyFormat::None) format = PlyFormat::BinaryLittleEndian;
    const writing::BodyEncoding encoding = format == PlyFormat::Ascii ? writing::BODY_ASCII
                                           : format == PlyFormat::BinaryBigEndian
                                               ? writing::BODY_BINARY_BIG_ENDIAN
                                               : writing::BODY_BINARY_LITTLE_ENDIAN;
    const std::string header = Header(document, format);
    std::vector<std::unique_ptr<BodySources>> sources;
    std::vector<ElementView> elements;
    for (std::size_t e = 0; e < document.Elements().size(); ++e) {
      const std::size_t properties = document.Elements()[e].properties.size();
      sources.emplace_back(new BodySources);
      sources.back()->scalars.reserve(properties);
      sources.back()->lists.reserve(properties);
      elements.push_back(ElementOf(document, e, *sources.back()));
    }
    if (encoding != writing::BODY_ASCII && WriteMapped(header, elements, encoding, out, threads)) return "";
    errno = 0;
    if (std::fwrite(header.data(), 1, header.size(), out) != header.size())
      return ErrnoReason(errno ? errno : EIO);
    writing::BodyRoom room;
    for (const ElementView& element : elements)
      if (!writing::WriteElementBody(element, encoding, out, threads, room))
        return ErrnoReason(errno ? errno : EIO);
    if (std::fflush(out) != 0 || std::ferror(out)) return ErrnoReason(errno ? errno : EIO);
    return "";
  } catch (const std::bad_alloc&) {
    return "out of memory";
  }
}

std::string WritePlyDocument(const PlyDocument& document, PlyFormat format, const std::string& path,
                             unsigned threads) {
  std::string problem;
  try {
    problem = PlyWriteProblem(document);
  } catch (const std::bad_alloc&) {
    problem = "out of memory";
  }
  if (!problem.empty()) return problem;
  // Written beside the target and renamed over it when whole, so that a
  // failure leaves what was there. The name is new (O_EXCL); the file gets
  // the permissions any new file of the process gets.
  static std::atomic<unsigned> made{0};
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(made.fetch_add(1));
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return ErrnoReason(errno);
  std::FILE* out = ::fdopen(fd, "wb");
  if (!out) {
    const int code = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return ErrnoReason(code);
  }
  std::string error = WritePlyDocument(document, format, out, threads);
  if (std::fclose(out) != 0 && error.empty()) error = ErrnoReason(errno);
  if (error.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) error = ErrnoReason(errno);
  if (!error.empty()) ::unlink(temporary.c_str());
  return error;
}

}  // namespace ostrel
