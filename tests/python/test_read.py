# Tests - ostrel.read from Python: every value in its own type, arrays that view the reader's memory, cut and hostile files, threads.
import errno
import gc
import io
import os
import threading
import tracemalloc

import numpy as np
import pytest

import ostrel
from plyfiles import ENCODINGS, TYPE_WORDS, extremes, ply_bytes

FACES = [[0, 1, 2], [2, 3, 4, 5], [], [7, 6, 5], [0, 1, 2, 3, 4, 5, 6, 7], [1, 2, 3], [4, 5, 6], [7, 0, 1]]


def every_type():
    """A vertex element with the scene's columns and one of every type, faces, and a list of every item type."""
    n = 8
    rng = np.random.default_rng(29)
    vertex = [("x", "float", rng.standard_normal(n).astype(np.float32)),
              ("y", "float", extremes("float")),
              ("z", "float", rng.standard_normal(n).astype(np.float32)),
              ("red", "uchar", extremes("uchar")),
              ("green", "uchar", np.arange(n, dtype=np.uint8) * 30),
              ("blue", "uchar", np.full(n, 255, dtype=np.uint8))]
    vertex += [(f"p_{word}", word, extremes(word)) for word in TYPE_WORDS]
    face = [("vertex_indices", ("uchar", "int"), FACES)]
    counts = ["uchar", "char", "ushort", "short", "uint", "int", "uchar", "ushort"]
    lists = [(f"l_{word}", (count, word), [extremes(word)[:k] for k in range(n)])
             for word, count in zip(TYPE_WORDS, counts)]
    return [("vertex", vertex), ("face", face), ("lists", lists)]


def check_every_value(data, elements):
    for name, properties in elements:
        element = data[name]
        for prop, word, values in properties:
            got = element[prop]
            if isinstance(word, tuple):
                assert got.items.dtype == TYPE_WORDS[word[1]], prop
                assert [list(got.items[a:b]) for a, b in zip(got.offsets[:-1], got.offsets[1:])] == \
                    [list(np.asarray(v, dtype=TYPE_WORDS[word[1]])) for v in values], prop
            else:
                assert got.dtype == TYPE_WORDS[word], prop
                np.testing.assert_array_equal(got, values, err_msg=prop)


@pytest.mark.parametrize("encoding", ENCODINGS)
def test_every_value_of_every_type_in_its_own_dtype(encoding, tmp_path):
    elements = every_type()
    path = tmp_path / "every.ply"
    path.write_bytes(ply_bytes(encoding, elements, comments=["made for the test"]))
    with open(path, "rb") as file:
        sources = [path, str(path), path.read_bytes(), bytearray(path.read_bytes()), file]
        for source in sources:
            data = ostrel.read(source)
            assert (data.format, data.version, data.comments, data.incomplete) == \
                (encoding, "1.0", ["made for the test"], "")
            check_every_value(data, elements)
    mesh = ostrel.read(path).mesh
    np.testing.assert_array_equal(mesh.points[:, 1], elements[0][1][1][2])
    assert mesh.colours.shape == (8, 3) and mesh.colours.dtype == np.uint8
    assert isinstance(mesh.faces, ostrel.PlyList) and mesh.normals is None


def test_properties_keeps_only_those_named(tmp_path):
    path = tmp_path / "every.ply"
    path.write_bytes(ply_bytes("binary_little_endian", every_type()))
    data = ostrel.read(path, properties={"vertex": ["x", "p_ushort"], "lists": ["l_double"]})
    assert data["vertex"].keys() == ["x", "p_ushort"]
    assert data["face"].keys() == [] and data["lists"].keys() == ["l_double"]
    np.testing.assert_array_equal(data["vertex"]["p_ushort"], extremes("ushort"))
    with pytest.raises(KeyError, match="p_int"):
        data["vertex"]["p_int"]


def test_triangles_are_an_m_by_3_view_and_points_view_the_scene(tmp_path):
    path = tmp_path / "tris.ply"
    xyz = [(c, "float", np.arange(4, dtype=np.float32) + k) for k, c in enumerate("xyz")]
    path.write_bytes(ply_bytes("binary_little_endian",
                               [("vertex", xyz), ("face", [("vertex_indices", ("uchar", "int"), [[0, 1, 2], [2, 3, 0]])])]))
    mesh = ostrel.read(path).mesh
    assert mesh.faces.tolist() == [[0, 1, 2], [2, 3, 0]]
    assert mesh.points.tolist() == [[i, i + 1, i + 2] for i in range(4)]
    for array in (mesh.faces, mesh.points):
        assert not array.flags.owndata and not array.flags.writeable


def test_arrays_view_the_read_and_keep_it_alive(tmp_path):
    n = 200_000
    path = tmp_path / "big.ply"
    columns = [(c, "float", np.arange(n, dtype=np.float32) * (k + 1)) for k, c in enumerate("xyz")]
    columns.append(("intensity", "double", np.arange(n, dtype=np.float64) / 3))
    path.write_bytes(ply_bytes("binary_little_endian", [("vertex", columns)]))
    data = ostrel.read(path)
    tracemalloc.start()
    arrays = [data["vertex"][c] for c in ("x", "y", "z", "intensity")] + [data.mesh.points]
    _, peak = tracemalloc.get_traced_memory()
    tracemalloc.stop()
    assert peak < 64 * 1024, f"taking the arrays allocated {peak} bytes"  # no copy of the 5.6 MB
    for array in arrays:
        base = array
        while isinstance(base, np.ndarray):
            base = base.base
        assert type(base).__name__ == "Read"

    del data, arrays[:4]
    gc.collect()
    np.ones(4 * n)  # memory freed too early would be handed out again and overwritten
    points = arrays[0]
    assert points[n - 1].tolist() == [n - 1, 2 * (n - 1), 3 * (n - 1)]


@pytest.mark.parametrize("encoding", ENCODINGS)
def test_a_cut_file_returns_its_data_and_says_what_it_lacks(encoding):
    elements = every_type()
    whole = ply_bytes(encoding, elements[:2])
    cut = whole[: len(whole) - (9 if encoding == "ascii" else 30)]
    data = ostrel.read(cut)
    assert data.incomplete.startswith("input ends in element face after")
    np.testing.assert_array_equal(data["vertex"]["p_double"], extremes("double"))
    assert data["face"].count < 8 and data["face"].declared_count == 8
    assert len(data["face"]["vertex_indices"]) == data["face"].count


@pytest.mark.parametrize("source, error", [
    (b"", ostrel.NotPlyError),
    (b"PK\x03\x04 not a ply file at all", ostrel.NotPlyError),
    (b"ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\n", ostrel.NotPlyError),
    (b"ply\nformat binary_little_endian 1.0\nelement vertex 2000000000\nproperty double x\n"
     b"element face 2000000000\nproperty list uint int vertex_indices\nend_header\n" + b"\xff" * 64, None),
    (b"ply\nformat binary_little_endian 1.0\nelement face 2\nproperty list int int vertex_indices\nend_header\n"
     b"\xff\xff\xff\x7f\x00\x00\x00\x00", None),
    (b"ply\nformat ascii 1.0\nelement vertex 2\nproperty flaot x\nend_header\n1\n2\n", None),
])
def test_hostile_input_raises_or_says_incomplete(source, error):
    if error:
        with pytest.raises(error):
            ostrel.read(source)
        return
    try:
        data = ostrel.read(source)
    except (ostrel.NotPlyError, ostrel.ReadError, ValueError):
        return
    for element in data.elements:
        for name in element.keys():
            element[name]  # every array in bounds


def test_unreadable_paths_raise_read_error_with_errno(tmp_path):
    for path, code in ((tmp_path / "missing.ply", errno.ENOENT), (tmp_path, errno.EISDIR)):
        with pytest.raises(ostrel.ReadError) as raised:
            ostrel.read(path)
        assert raised.value.errno == code and raised.value.strerror == os.strerror(code)
        assert isinstance(raised.value, OSError)


def test_eight_python_threads_read_at_once(tmp_path):
    n = 50_000
    columns = [(c, "float", np.random.default_rng(k).standard_normal(n).astype(np.float32)) for k, c in enumerate("xyz")]
    columns.append(("label", "ushort", np.arange(n, dtype=np.uint16)))
    quads = np.arange(4 * 1000, dtype=np.int32).reshape(-1, 4) % n
    path = tmp_path / "threads.ply"
    path.write_bytes(ply_bytes("binary_big_endian", [("vertex", columns),
                                                     ("face", [("vertex_indices", ("uchar", "int"), quads)])]))
    raw = path.read_bytes()
    results, failures = [None] * 8, []
    start = threading.Barrier(8)
    shared = ostrel.read(path)

    def read(k):
        try:
            start.wait()
            # The faces' indices of one read packed by every thread at once.
            np.testing.assert_array_equal(shared._read.list(1, 0)[1], quads.reshape(-1))
            for _ in range(5):
                data = ostrel.read(path if k % 2 else raw, threads=None if k < 4 else 2)
            results[k] = data
        except Exception as failure:  # noqa: BLE001 - reported below
            failures.append(failure)

    threads = [threading.Thread(target=read, args=(k,)) for k in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not failures
    for data in results:
        for name, _, values in columns:
            np.testing.assert_array_equal(data["vertex"][name], values)
