# Python module - the ostrel package: read PLY files into NumPy arrays that share the reader's memory, write them.
"""Read and write PLY files, with every element and property kept.

    import ostrel
    scan = ostrel.read("scan.ply")
    intensity = scan["vertex"]["intensity"]      # a NumPy array in the file's own type
    bright = intensity > 100
    ostrel.write("bright.ply", {"vertex": {n: scan["vertex"][n][bright] for n in ("x", "y", "z")}})

The arrays of a read are views of the reader's memory, read-only and never
copied; that memory lives as long as any array (or the PlyData) does.
"""

import os
from typing import NamedTuple

import numpy as np

from . import _ostrel

NotPlyError = _ostrel.NotPlyError
ReadError = _ostrel.ReadError

__all__ = ["read", "write", "PlyData", "PlyElement", "PlyList", "Mesh", "NotPlyError", "ReadError"]

# NumPy's types of the PLY value types, as their type words say them.
_PLY_TYPES = {
    np.dtype(np.int8): "char",
    np.dtype(np.uint8): "uchar",
    np.dtype(np.int16): "short",
    np.dtype(np.uint16): "ushort",
    np.dtype(np.int32): "int",
    np.dtype(np.uint32): "uint",
    np.dtype(np.float32): "float",
    np.dtype(np.float64): "double",
}
_ENCODINGS = ("ascii", "binary_little_endian", "binary_big_endian")


class PlyList(NamedTuple):
    """A list property: instance i holds items[offsets[i]:offsets[i + 1]].

    offsets is uint64, one longer than the element's count and rising from 0;
    items is in the property's item type. counts gives each instance's count
    (a new array).
    """

    offsets: np.ndarray
    items: np.ndarray

    @property
    def counts(self) -> np.ndarray:
        return np.diff(self.offsets)

    def __len__(self) -> int:  # the instances, not the tuple's two members
        return len(self.offsets) - 1


class PlyProperty(NamedTuple):
    """A property as the header declares it, and whether the read kept its values."""

    name: str
    is_list: bool
    type: str  # a scalar's type word, a list's item type word, as written
    count_type: str  # a list's count type word; "" for a scalar
    kept: bool
    not_kept: str  # why its values are not held; "" when kept


class PlyElement:
    """One element: .name, .count (the instances read; .declared_count as the
    header says), .properties (declarations, in header order), and its values
    by property name: element["x"] is a 1-D array, element["vertex_indices"]
    a PlyList. A property that was not kept raises KeyError saying why."""

    def __init__(self, read, index, name, declared, count, properties):
        self._read = read
        self._index = index
        self.name = name
        self.declared_count = declared
        self.count = count
        self.properties = [PlyProperty(*p) for p in properties]
        self._arrays = {}

    def __getitem__(self, name):
        if name in self._arrays:
            return self._arrays[name]
        for p, prop in enumerate(self.properties):
            if prop.name == name:
                if prop.is_list:
                    value = PlyList(*self._read.list(self._index, p))
                else:
                    value = self._read.scalar(self._index, p)
                self._arrays[name] = value
                return value
        raise KeyError(f"element {self.name} has no property {name!r}")

    def __contains__(self, name):
        return any(p.name == name and p.kept for p in self.properties)

    def keys(self):
        """The names of the properties whose values are held, in header order."""
        return [p.name for p in self.properties if p.kept]

    def items(self):
        return [(name, self[name]) for name in self.keys()]

    def __len__(self):
        return self.count

    def __repr__(self):
        return f"<PlyElement {self.name} count={self.count} properties={self.keys()}>"


def _stacked(element, names):
    """An (N x len(names)) array of the named columns: a view when they lie
    side by side in one record (the scene's points), else a copy."""
    index = {p.name: i for i, p in reversed(list(enumerate(element.properties)))}
    view = element._read.side_by_side(element._index, [index[n] for n in names])
    return view if view is not None else np.stack([element[n] for n in names], axis=1)


class Mesh:
    """The usual arrays of a mesh or cloud, each None when the file lacks it:
    points (N x 3), normals (N x 3), colours (N x 3 or N x 4, the file's
    type), texcoords (N x 2), and faces: an (M x 3) array when every face is
    a triangle, else a PlyList of offsets and indices."""

    def __init__(self, data):
        self._data = data

    def _vertex_columns(self, *choices):
        vertex = self._data.get("vertex")
        if vertex is None:
            return None
        for names in choices:
            if all(n in vertex for n in names):
                return _stacked(vertex, names)
        return None

    @property
    def points(self):
        return self._vertex_columns(("x", "y", "z"))

    @property
    def normals(self):
        return self._vertex_columns(("nx", "ny", "nz"))

    @property
    def colours(self):
        return self._vertex_columns(("red", "green", "blue", "alpha"), ("red", "green", "blue"))

    @property
    def texcoords(self):
        return self._vertex_columns(("u", "v"), ("s", "t"), ("texture_u", "texture_v"))

    @property
    def faces(self):
        face = self._data.get("face")
        if face is None:
            return None
        for p, prop in enumerate(face.properties):
            if prop.name in ("vertex_indices", "vertex_index") and prop.kept and prop.is_list:
                # Triangles in the scene's face records, viewed in place.
                rows = face._read.even_rows(face._index, p)
                if rows is not None and rows.shape[1] == 3:
                    return rows
                faces = face[prop.name]
                if isinstance(faces, PlyList):
                    if faces.items.size == 3 * len(faces) and np.all(faces.counts == 3):
                        return faces.items.reshape(-1, 3)
                    return faces
        return None


class PlyData:
    """A PLY file as read: .format ("ascii", "binary_little_endian",
    "binary_big_endian"), .version, .comments and .obj_info (the lines'
    text, in order), .elements (in header order; data["vertex"] finds one by
    name), .mesh (points, faces, normals, colours, texcoords), and
    .incomplete: "" when the file was read in full, else what it lacks
    ("input ends in element face after 17 of 20 instances"), the data before
    that point being all there."""

    def __init__(self, read):
        self._read = read
        self.format = read.format
        self.version = read.version
        self.incomplete = read.incomplete
        lines = read.comments
        self.comments = [text for is_obj_info, text in lines if not is_obj_info]
        self.obj_info = [text for is_obj_info, text in lines if is_obj_info]
        self.elements = [PlyElement(read, e, *element) for e, element in enumerate(read.elements)]
        self.mesh = Mesh(self)

    def get(self, name, default=None):
        for element in self.elements:
            if element.name == name:
                return element
        return default

    def __getitem__(self, name):
        element = self.get(name)
        if element is None:
            raise KeyError(f"no element {name!r}")
        return element

    def __contains__(self, name):
        return self.get(name) is not None

    def __repr__(self):
        names = ", ".join(f"{e.name} {e.count}" for e in self.elements)
        state = f" incomplete={self.incomplete!r}" if self.incomplete else ""
        return f"<PlyData {self.format} {names}{state}>"


def _requests(properties):
    if properties is None:
        return []
    if not isinstance(properties, dict):
        raise TypeError('properties must map element names to property names: {"vertex": ["x", "y", "z"]}')
    requests = []
    for element, names in properties.items():
        if isinstance(names, str):
            raise TypeError(f"properties[{element!r}] must be a list of names, not a string")
        requests.append((element, [] if names is None else list(names)))
    return requests


def read(source, properties=None, threads=None):
    """Read a PLY file and return a PlyData.

    source: a path (str or os.PathLike; gzip or zstd compressed or not, "-"
    for standard input), bytes-like PLY data, or a binary file object (read
    to its end). Any of the three encodings.

    properties: None keeps every property of every element; else a dict of
    element name to the property names to keep ({"vertex": ["x", "y", "z",
    "intensity"]}; None or [] for all of that element). The data of the rest
    is passed over, not stored; their declarations stay, marked not kept.

    threads: the threads that decode the body; None lets the reader choose
    by the file's size (or the OSTREL_THREADS environment variable), 1 reads
    on the calling thread alone.

    The interpreter is released while the file is read, so Python threads
    may read files at once.

    A cut file (its data ends early, or a compressed file is damaged behind
    its header) is not an error: the data read is returned and .incomplete
    says what is missing. Raises NotPlyError when the input is not PLY (its
    first word is not "ply", or it ends inside the header), ReadError (an
    OSError with errno and strerror) when it cannot be opened or read, and
    MemoryError when memory runs out.
    """
    requests = _requests(properties)
    if threads is not None and (isinstance(threads, bool) or not 0 <= int(threads) <= 256):
        raise ValueError("threads must be None or a count from 0 to 256")
    threads = None if threads is None else int(threads)
    if isinstance(source, (str, os.PathLike)):
        path = os.fsencode(source)
        return PlyData(_ostrel.read_file(path, requests, threads))
    if hasattr(source, "read"):
        name = os.path.basename(str(getattr(source, "name", "<file>")))
        data = source.read()
        if isinstance(data, str):
            raise TypeError("the file object must be opened in binary mode")
        return PlyData(_ostrel.read_memory(data, name, requests, threads))
    data = memoryview(source)
    if not data.c_contiguous:
        data = data.tobytes()
    return PlyData(_ostrel.read_memory(data.cast("B"), "<bytes>", requests, threads))


def _array(element, name, values):
    array = np.asarray(values)
    if array.ndim != 1:
        raise ValueError(f"{element} {name}: a scalar property needs a 1-D array, not {array.ndim}-D")
    if array.dtype.newbyteorder("=") not in _PLY_TYPES:
        raise ValueError(
            f"{element} {name}: dtype {array.dtype} has no PLY type "
            "(int8 uint8 int16 uint16 int32 uint32 float32 float64; use .astype)"
        )
    return np.ascontiguousarray(array, dtype=array.dtype.newbyteorder("="))


def _list(element, name, values):
    """(offsets, items, count type) of a list given as a PlyList or an (offsets, items) pair, or as an (M x k) array."""
    if isinstance(values, tuple):
        if len(values) != 2:
            raise ValueError(f"{element} {name}: a list is an (offsets, items) pair")
        offsets = np.asarray(values[0])
        if offsets.ndim != 1 or offsets.dtype.kind not in "iu" or len(offsets) < 1:
            raise ValueError(f"{element} {name}: the offsets must be a 1-D integer array of count + 1")
        if np.any(offsets < 0):
            raise ValueError(f"{element} {name}: offsets must not be negative")
        offsets = np.ascontiguousarray(offsets, dtype=np.uint64)
        items = _array(element, name, values[1])
    else:
        table = np.asarray(values)
        if table.ndim != 2:
            raise ValueError(f"{element} {name}: a list is an (offsets, items) pair or an (M x k) array")
        items = _array(element, name, table.reshape(-1))
        offsets = np.arange(0, table.shape[0] + 1, dtype=np.uint64) * np.uint64(table.shape[1])
    most = int(np.max(np.diff(offsets))) if len(offsets) > 1 else 0
    count_type = "uchar" if most <= 255 else "int"
    return offsets, items, count_type


def write(path, data, encoding="binary_little_endian", comments=(), threads=0):
    """Write a PLY file at path (replaced if it is there; left as it was when
    the data cannot be written).

    data: a PlyData (written as read, with every element, property and
    comment it holds), or a dict of element name to a dict of property name
    to values, elements and properties in the dict's order:
    {"vertex": {"x": a, "y": b, "z": c}, "face": {"vertex_indices": (offsets, items)}}.
    A scalar is a 1-D array of int8 ... uint32, float32 or float64; a list is
    an (offsets, items) pair (or a PlyList) or an (M x k) array of k items
    each, written with a uchar count (int when a list holds more than 255).

    encoding: "ascii", "binary_little_endian" or "binary_big_endian".
    comments: comment lines for the header of a file written from a dict.
    threads: the threads that format the data (0: one per processor).

    Raises ValueError for unequal lengths, unsupported dtypes or names a
    header cannot hold, OSError when the file cannot be written.
    """
    if encoding not in _ENCODINGS:
        raise ValueError(f"encoding must be one of {', '.join(_ENCODINGS)}, not {encoding!r}")
    target = os.fsencode(path)
    if isinstance(data, PlyData):
        if comments:
            raise ValueError("comments are those of the PlyData when it is written")
        data._read.write(target, encoding, threads)
        return
    if not isinstance(data, dict):
        raise TypeError("data must be a PlyData or a dict of elements")
    builder = _ostrel.Builder()
    builder.set_version("1.0")
    for text in comments:
        builder.add_comment(text)
    for element, properties in data.items():
        if not isinstance(properties, dict):
            raise TypeError(f"data[{element!r}] must be a dict of property name to values")
        columns = []
        for name, values in properties.items():
            if isinstance(values, tuple) or np.ndim(values) == 2:
                columns.append((name, _list(element, name, values)))
            else:
                columns.append((name, _array(element, name, values)))
        counts = {len(c[0]) - 1 if isinstance(c, tuple) else len(c) for _, c in columns}
        if len(counts) > 1:
            lengths = ", ".join(
                f"{name} {len(c[0]) - 1 if isinstance(c, tuple) else len(c)}" for name, c in columns
            )
            raise ValueError(f"element {element}: properties of unequal lengths ({lengths})")
        builder.add_element(element, counts.pop() if counts else 0)
        for name, column in columns:
            if isinstance(column, tuple):
                offsets, items, count_type = column
                builder.add_list(element, name, count_type, _PLY_TYPES[items.dtype], offsets, items)
            else:
                builder.add_scalar(element, name, _PLY_TYPES[column.dtype], column)
    builder.write(target, encoding, threads)
