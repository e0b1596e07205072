# Tests - PLY files built from NumPy arrays in any of the three encodings, for the Python module's tests.
import numpy as np

TYPE_WORDS = {
    "char": np.int8,
    "uchar": np.uint8,
    "short": np.int16,
    "ushort": np.uint16,
    "int": np.int32,
    "uint": np.uint32,
    "float": np.float32,
    "double": np.float64,
}
ENCODINGS = ("ascii", "binary_little_endian", "binary_big_endian")


def _text(value):
    # repr of a NumPy float32 or float64 is the shortest text that reads back to it.
    return repr(value.item()) if value.dtype.kind == "f" and value.dtype.itemsize == 8 else str(value)


def ply_bytes(encoding, elements, comments=()):
    """elements: [(name, [(property, type word, values) or (property, (count word, item word), [lists])])]."""
    header = ["ply", f"format {encoding} 1.0"] + [f"comment {c}" for c in comments]
    for name, properties in elements:
        count = len(properties[0][2]) if properties else 0
        header.append(f"element {name} {count}")
        for prop, word, _ in properties:
            if isinstance(word, tuple):
                header.append(f"property list {word[0]} {word[1]} {prop}")
            else:
                header.append(f"property {word} {prop}")
    header.append("end_header")
    body = bytearray()
    order = ">" if encoding == "binary_big_endian" else "<"
    for name, properties in elements:
        count = len(properties[0][2]) if properties else 0
        for i in range(count):
            words = []
            for _, word, values in properties:
                if isinstance(word, tuple):
                    items = np.asarray(values[i], dtype=TYPE_WORDS[word[1]])
                    parts = [np.array(len(items), dtype=TYPE_WORDS[word[0]])] + list(items)
                else:
                    parts = [np.asarray(values[i], dtype=TYPE_WORDS[word])]
                for part in parts:
                    if encoding == "ascii":
                        words.append(_text(np.asarray(part)[()]))
                    else:
                        body += np.asarray(part).astype(np.asarray(part).dtype.newbyteorder(order)).tobytes()
            if encoding == "ascii":
                body += (" ".join(words) + "\n").encode()
    return ("\n".join(header) + "\n").encode() + bytes(body)


def extremes(word):
    """A column of the type's extreme and ordinary values."""
    t = TYPE_WORDS[word]
    if np.dtype(t).kind == "f":
        info = np.finfo(t)
        return np.array([0, -1.5, info.max, info.min, info.tiny, info.eps, np.inf, -np.inf], dtype=t)
    info = np.iinfo(t)
    return np.array([0, 1, info.max, info.min, info.max - 1, info.min + 1, 7, 100], dtype=t)
