// Python module - ostrel._ostrel: the reader, its document as NumPy arrays that share its memory, and the
// writer.
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <string>
#include <utility>
#include <vector>

#include "PlyDocumentWriter.h"
#include "PythonPlyRead.h"
#include "ReadPly.h"

namespace py = pybind11;

namespace {

// Binds the PLY reader and writer to Python. A read runs with the interpreter free and gives a
// Read object, whose column methods hand out read-only NumPy arrays over its memory or over a
// packed copy it keeps. Such an array has the Read object as its base, so the memory lasts as long
// as the array. Writing takes either a Read object's document or one that a Builder gathers from a
// program's arrays. Results are turned into Python objects and errors only once the interpreter is
// held again.
PyObject* notPlyError = nullptr;
// Both types are created when the module is initialised, and these pointers keep their references
// from then on, so RaiseFailure can use them at any later time.
PyObject* readError = nullptr;

const char* FormatName(ostrel::PlyFormat format) {
  switch (format) {
    case ostrel::PlyFormat::Ascii:
      return "ascii";
    case ostrel::PlyFormat::BinaryLittleEndian:
      return "binary_little_endian";
    case ostrel::PlyFormat::BinaryBigEndian:
      return "binary_big_endian";
    case ostrel::PlyFormat::None:
      break;
  }
  // None ends up here: a document without a format shows an empty string in Python rather than
  // raising.
  return "";
}

// Reverses FormatName for the three real encodings. The match is exact, so "ASCII" is a
// ValueError, and None has no name that could be asked for.
ostrel::PlyFormat FormatNamed(const std::string& name) {
  if (name == "ascii") return ostrel::PlyFormat::Ascii;
  if (name == "binary_little_endian") return ostrel::PlyFormat::BinaryLittleEndian;
  if (name == "binary_big_endian") return ostrel::PlyFormat::BinaryBigEndian;
  throw py::value_error("encoding must be ascii, binary_little_endian or binary_big_endian, not '" + name +
                        "'");
}

// Tries each type against PlyTypeName, so the one spelling that function gives for a type is the
// one accepted here.
ostrel::PlyType TypeNamed(const std::string& name) {
  for (auto type :
       {ostrel::PlyType::Char, ostrel::PlyType::UChar, ostrel::PlyType::Short, ostrel::PlyType::UShort,
        ostrel::PlyType::Int, ostrel::PlyType::UInt, ostrel::PlyType::Float, ostrel::PlyType::Double})
    if (name == ostrel::PlyTypeName(type)) return type;
  throw py::value_error("no PLY type '" + name + "'");
}

// The NumPy type of a PLY type, in the machine's byte order.
py::dtype DtypeOf(ostrel::PlyType type) {
  switch (type) {
    case ostrel::PlyType::Char:
      return py::dtype::of<std::int8_t>();
    case ostrel::PlyType::UChar:
      return py::dtype::of<std::uint8_t>();
    case ostrel::PlyType::Short:
      return py::dtype::of<std::int16_t>();
    case ostrel::PlyType::UShort:
      return py::dtype::of<std::uint16_t>();
    case ostrel::PlyType::Int:
      return py::dtype::of<std::int32_t>();
    case ostrel::PlyType::UInt:
      return py::dtype::of<std::uint32_t>();
    case ostrel::PlyType::Float:
      return py::dtype::of<float>();
    case ostrel::PlyType::Double:
      return py::dtype::of<double>();
    case ostrel::PlyType::None:
      break;
  }
  throw py::value_error("a column of no type");
}

// A read-only 1-D array of `count` values `stride` bytes apart from
// `first`, whose base is `owner`: the memory stays while the array does.
py::array View(const py::dtype& type, const void* first, std::size_t count, std::size_t stride,
               py::handle owner) {
  static std::uint64_t none;  // NumPy wants an address even for no values
  // Given a base, pybind11 wraps the address instead of copying the values, and the array takes a
  // reference to the owner. The stride is in bytes: floats inside 12-byte records have stride 12,
  // packed ones stride 4.
  py::array array(type, {py::ssize_t(count)}, {py::ssize_t(stride)}, first ? first : &none, owner);
  // pybind11 marks an array over a base of this kind as writeable. Clearing the flag stops
  // assignments through the array from changing the document, which other arrays and the writer
  // read as well.
  py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return array;
}

// Raises the exception a failed read stands for.
[[noreturn]] void RaiseFailure(const PlyReadResult& read, const std::string& name) {
  if (read.status == PLY_READ_NOT_PLY) {
    PyErr_SetString(notPlyError, (name + ": " + read.error).c_str());
    // Picks up the error just set; pybind11 gives it back to Python when the exception leaves the
    // binding. The interpreter must be held from the PyErr call on.
    throw py::error_already_set();
  }
  // pybind11 turns this into a MemoryError, so running out of memory does not look like a fault of
  // the file.
  if (read.errorNumber == ENOMEM) throw std::bad_alloc();
  // OSError's arguments: its errno, strerror and filename are set from them.
  py::tuple args = py::make_tuple(read.errorNumber, read.error, name);
  // A tuple passed here is spread out as the constructor's arguments, which is how the three
  // values reach OSError separately.
  PyErr_SetObject(readError, args.ptr());
  throw py::error_already_set();
}

ostrel::PlyReadOptions Options(const std::vector<std::pair<std::string, std::vector<std::string>>>& requests,
                               std::optional<unsigned> threads) {
  ostrel::PlyReadOptions options;
  // An empty optional (None in Python) is passed on as such and stays distinct from a count of 0.
  options.threads = threads;
  for (const auto& [element, properties] : requests) options.requests.push_back({element, properties});
  return options;
}

// Reads with the interpreter free (other Python threads run, and read, meanwhile).
template <typename ReadCall>
std::shared_ptr<PythonPlyRead> ReadFree(const std::string& name, ReadCall call) {
  std::shared_ptr<PythonPlyRead> held;
  {
    // The call must not touch Python objects while this guard lives. If it throws, the guard's
    // destructor takes the interpreter back before the exception reaches pybind11.
    py::gil_scoped_release free;
    held = std::make_shared<PythonPlyRead>(call());
  }
  // Stands after the block because raising needs the interpreter. Only the status decides: the
  // incomplete flag raises nothing by itself and is left for the caller to read from the object.
  if (held->Read().status != PLY_READ_OK) RaiseFailure(held->Read(), name);
  return held;
}

void CheckProperty(const ostrel::PlyDocument& document, std::size_t e, std::size_t p) {
  // The element is tested first, so the second half never indexes Elements() out of range. With 2
  // elements, e = 2 stops at the first test.
  if (e >= document.Elements().size() || p >= document.Elements()[e].properties.size())
    throw py::index_error("no such property");
}

// The column's packed copy, made (the first time) with the interpreter free.
const PythonPlyRead::Packed& Packed(PythonPlyRead& read, std::size_t e, std::size_t p) {
  // With the interpreter free, two Python threads can ask for the same column at once, so
  // PackedColumn cannot count on the interpreter's lock to keep them apart.
  py::gil_scoped_release free;
  return read.PackedColumn(e, p);
}

py::array Scalar(py::object self, std::size_t e, std::size_t p) {
  // self comes in as a Python object, not as a C++ reference, because the arrays made below need
  // it as their base.
  auto& read = self.cast<PythonPlyRead&>();
  CheckProperty(read.Document(), e, p);
  const ostrel::PlyScalarView view = read.Document().Scalar(e, p);
  // Asked before packing, so a column that has no scalar view ends as a KeyError carrying the
  // view's own reason.
  if (!view.ok()) throw py::key_error(view.error());
  const auto& packed = Packed(read, e, p);
  // A packed copy has its values one type size apart; without one, the column is shown where it
  // lies, with the stride it has there.
  if (packed.values)
    return View(DtypeOf(view.type()), packed.values.get(), view.size(), ostrel::PlyTypeSize(view.type()),
                self);
  return View(DtypeOf(view.type()), view.Bytes(), view.size(), view.Stride(), self);
}

// Columns that lie side by side in one record (the scene's x y z) as one
// (N x k) view; None when they do not.
py::object Side(py::object self, std::size_t e, const std::vector<std::size_t>& properties) {
  const auto& read = self.cast<const PythonPlyRead&>();
  // No properties means no first column to compare with or to take a type from below.
  if (properties.empty()) return py::none();
  std::vector<ostrel::PlyScalarView> views;
  for (std::size_t p : properties) {
    CheckProperty(read.Document(), e, p);
    views.push_back(read.Document().Scalar(e, p));
    // Both references are taken anew after push_back, which may move the vector's storage.
    const ostrel::PlyScalarView& view = views.back();
    const ostrel::PlyScalarView& first = views.front();
    const std::size_t k = views.size() - 1;
    // Floats x y z at bytes 0, 4 and 8 of a 12-byte record pass: each starts k * 4 bytes after the
    // first, and the stride of 12 holds all three. Asked for as z y x they fail, since y does not
    // lie 4 bytes after z. The last test keeps one row from running into the next. An unusable
    // view gives None here, where Scalar raises, but a bad index still raises.
    if (!view.ok() || !view.Bytes() || view.type() != first.type() || view.size() != first.size() ||
        view.Stride() != first.Stride() ||
        view.Bytes() != first.Bytes() + k * ostrel::PlyTypeSize(first.type()) ||
        view.Stride() < properties.size() * ostrel::PlyTypeSize(first.type()))
      return py::none();
  }
  const ostrel::PlyScalarView& first = views.front();
  const auto width = py::ssize_t(ostrel::PlyTypeSize(first.type()));
  // One row per instance, a record's stride apart, and one column per property, a value's width
  // apart: 100 points with x y z give shape (100, 3).
  py::array array(DtypeOf(first.type()), {py::ssize_t(first.size()), py::ssize_t(properties.size())},
                  {py::ssize_t(first.Stride()), width}, first.Bytes(), self);
  py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return std::move(array);
}

// A list the scene holds whose instances all have the same count, each
// the same step after the last, as one (M x k) view; None when it is not.
py::object EvenRows(py::object self, std::size_t e, std::size_t p) {
  const auto& read = self.cast<const PythonPlyRead&>();
  CheckProperty(read.Document(), e, p);
  PythonPlyRead::Rows rows;
  {
    py::gil_scoped_release free;
    rows = read.EvenRows(e, p);
  }
  // A null first row is how the search says that the list has no such even layout.
  if (!rows.first) return py::none();
  const ostrel::PlyType type = read.Document().Elements()[e].properties[p].type;
  const auto width = py::ssize_t(ostrel::PlyTypeSize(type));
  // For lists of three Int items, the shape is (rows, 3) and the strides are (rows.stride, 4).
  py::array array(DtypeOf(type), {py::ssize_t(rows.rows), py::ssize_t(rows.width)},
                  {py::ssize_t(rows.stride), width}, rows.first, self);
  py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
  return std::move(array);
}

// Gives the pair (offsets, items), where instance i is items[offsets[i]:offsets[i + 1]]. Lists of
// 3 and 4 items have offsets 0, 3, 7 and seven items in a row.
py::tuple List(py::object self, std::size_t e, std::size_t p) {
  auto& read = self.cast<PythonPlyRead&>();
  CheckProperty(read.Document(), e, p);
  const ostrel::PlyListView view = read.Document().List(e, p);
  if (!view.ok()) throw py::key_error(view.error());
  const auto& packed = Packed(read, e, p);
  // The packed offsets decide for both pointers, because offsets index only the items they were
  // made with.
  const std::uint64_t* offsets = packed.offsets ? packed.offsets.get() : view.Offsets();
  const void* items = packed.offsets ? packed.values.get() : view.ItemData();
  const std::size_t n = view.size();
  // An empty column keeps no storage: one offset of 0.
  static const std::uint64_t zero = 0;
  // The zero is static because the array's base is self, which does not own it; a local would be
  // gone while the array still pointed at it.
  if (!offsets) offsets = &zero;
  const std::size_t width = ostrel::PlyTypeSize(view.itemType());
  // n instances have n + 1 offsets, and the last one is the number of items: for n = 2 and offsets
  // 0, 3, 7, the arrays have 3 and 7 entries. With the stand-alone zero they have 1 and 0.
  return py::make_tuple(View(py::dtype::of<std::uint64_t>(), offsets, offsets == &zero ? 1 : n + 1, 8, self),
                        View(DtypeOf(view.itemType()), items, std::size_t(offsets[offsets == &zero ? 0 : n]),
                             width, self));
}

// A document built from a program's arrays, for ostrel.write.
class Builder {
public:
  void AddElement(const std::string& name, std::int64_t count) { Check(document.AddElement(name, count)); }
  void AddScalar(const std::string& element, const std::string& name, const std::string& type,
                 py::buffer values) {
    // The size of a buffer_info counts items, not bytes, which is the count AddScalar is given: 5
    // for five doubles.
    const py::buffer_info info = values.request();
    Check(document.AddScalar(element, name, TypeNamed(type), info.ptr, std::size_t(info.size)));
  }
  void AddList(const std::string& element, const std::string& name, const std::string& countType,
               const std::string& itemType, py::buffer offsets, py::buffer items) {
    const py::buffer_info at = offsets.request(), of = items.request();
    // The last offset is read just below, so there must be at least one, even for an element
    // without instances.
    if (at.size < 1) throw py::value_error(element + " " + name + ": no offsets");
    const auto* first = static_cast<const std::uint64_t*>(at.ptr);
    // The last offset is the total of items used: offsets 0, 3, 7 with only 6 items are refused.
    // The same three offsets are then passed on as 2 lists.
    if (first[at.size - 1] > std::uint64_t(of.size))
      throw py::value_error(element + " " + name + ": the offsets reach past the items");
    Check(document.AddList(element, name, TypeNamed(countType), TypeNamed(itemType), first,
                           std::size_t(at.size - 1), of.ptr));
  }
  void AddComment(const std::string& text) { document.AddComment(text); }
  void AddObjInfo(const std::string& text) { document.AddObjInfo(text); }
  void SetVersion(const std::string& version) { document.version = version; }
  const ostrel::PlyDocument& Document() const { return document; }

private:
  // The document's adders report a refusal as text, empty when all went well; this makes the text
  // a ValueError.
  static void Check(const std::string& error) {
    if (!error.empty()) throw py::value_error(error);
  }
  ostrel::PlyDocument document;
};

// Writes with the interpreter free; a document that cannot be PLY is a
// ValueError, a failed write an OSError.
void Write(const ostrel::PlyDocument& document, const std::string& path, const std::string& encoding,
           unsigned threads) {
  // The encoding and the document are both checked before WritePlyDocument is called, so a refusal
  // at this stage leaves the path untouched.
  const ostrel::PlyFormat format = FormatNamed(encoding);
  if (std::string problem = ostrel::PlyWriteProblem(document); !problem.empty())
    throw py::value_error(problem);
  std::string error;
  {
    py::gil_scoped_release free;
    error = ostrel::WritePlyDocument(document, format, path, threads);
  }
  // The writer reports failure as text alone, so this exact wording is what leads to MemoryError;
  // if it changes there, it must change here too.
  if (error == "out of memory") throw std::bad_alloc();
  if (!error.empty()) {
    // No errno comes with the text, so it is given as 0; strerror and filename are still set from
    // the other two.
    PyErr_SetObject(PyExc_OSError, py::make_tuple(0, error, path).ptr());
    throw py::error_already_set();
  }
}

using Requests = std::vector<std::pair<std::string, std::vector<std::string>>>;

}  // namespace

PYBIND11_MODULE(_ostrel, m) {
  m.doc() = "The ostrel PLY reader's binding; use the ostrel package, which wraps it.";

  // NotPlyError is a ValueError (the bytes are not PLY); ReadError an
  // OSError, with errno, strerror and filename set.
  notPlyError =
      PyErr_NewExceptionWithDoc("ostrel.NotPlyError",
                                "The input is not a PLY file: its first word is not 'ply', or it ends "
                                "inside its header.",
                                PyExc_ValueError, nullptr);
  readError = PyErr_NewExceptionWithDoc("ostrel.ReadError",
                                        "The file could not be opened or read; errno and strerror say why.",
                                        PyExc_OSError, nullptr);
  // Setting the attribute takes a reference of its own, so the pointer above stays valid even if a
  // program deletes the name from the module.
  m.attr("NotPlyError") = py::handle(notPlyError);
  m.attr("ReadError") = py::handle(readError);

  // The holder is the shared_ptr that ReadFree returns, so the result passes to Python without
  // being copied.
  py::class_<PythonPlyRead, std::shared_ptr<PythonPlyRead>>(m, "Read")
      .def_property_readonly("format", [](const PythonPlyRead& r) { return FormatName(r.Document().format); })
      .def_property_readonly("version", [](const PythonPlyRead& r) { return r.Document().version; })
      .def_property_readonly("incomplete", [](const PythonPlyRead& r) { return r.Read().incomplete; })
      .def_property_readonly("comments",
                             [](const PythonPlyRead& r) {
                               py::list lines;
                               // Comments and obj_info lines share one list in the document's
                               // order, told apart by the leading flag, which is true for
                               // obj_info.
                               for (const ostrel::PlyHeaderLine& line : r.Document().comments)
                                 lines.append(
                                     py::make_tuple(line.kind == ostrel::PlyHeaderLine::ObjInfo, line.text));
                               return lines;
                             })
      .def_property_readonly("elements",
                             [](const PythonPlyRead& r) {
                               py::list elements;
                               for (const ostrel::PlyElementInfo& element : r.Document().Elements()) {
                                 py::list properties;
                                 // Python receives bare tuples, so the order of these fields is
                                 // the interface: a new one belongs at the end, and callers that
                                 // unpack must follow.
                                 for (const ostrel::PlyPropertyInfo& p : element.properties)
                                   properties.append(py::make_tuple(p.name, p.isList, p.typeWord,
                                                                    p.countTypeWord, p.kept, p.notKept));
                                 elements.append(
                                     py::make_tuple(element.name, element.count, element.read, properties));
                               }
                               return elements;
                             })
      .def("scalar", &Scalar)
      .def("list", &List)
      .def("side_by_side", &Side)
      .def("even_rows", &EvenRows)
      .def("write", [](const PythonPlyRead& r, const py::bytes& path, const std::string& encoding,
                       unsigned threads) { Write(r.Document(), path, encoding, threads); });

  py::class_<Builder>(m, "Builder")
      .def(py::init<>())
      .def("add_element", &Builder::AddElement)
      .def("add_scalar", &Builder::AddScalar)
      .def("add_list", &Builder::AddList)
      .def("add_comment", &Builder::AddComment)
      .def("add_obj_info", &Builder::AddObjInfo)
      .def("set_version", &Builder::SetVersion)
      .def("write", [](const Builder& b, const py::bytes& path, const std::string& encoding,
                       unsigned threads) { Write(b.Document(), path, encoding, threads); });

  m.def("read_file", [](const py::bytes& path, const Requests& requests, std::optional<unsigned> threads) {
    // Copied out of the bytes object while the interpreter is held, as the read itself runs
    // without it. Bytes also spare the path any text decoding.
    const std::string name = path;
    const ostrel::PlyReadOptions options = Options(requests, threads);
    return ReadFree(name, [&] { return ostrel::ReadPly(name, options); });
  });
  m.def("read_memory", [](const py::buffer& data, const std::string& name, const Requests& requests,
                          std::optional<unsigned> threads) {
    // Lives until the read is over and keeps the buffer exported meanwhile, so that a bytearray,
    // for one, cannot be resized under the reader.
    const py::buffer_info bytes = data.request();
    const ostrel::PlyReadOptions options = Options(requests, threads);
    return ReadFree(name, [&] {
      // The reader wants bytes, so items are multiplied by their size: ten 8-byte items make 80.
      return ostrel::ReadPlyMemory(bytes.ptr, std::size_t(bytes.size * bytes.itemsize), name, options);
    });
  });
}
