# Tests - ostrel.write from Python: round trips of a read and of a program's arrays, and the errors it gives.
import numpy as np
import pytest

import ostrel
from plyfiles import ENCODINGS, TYPE_WORDS, extremes, ply_bytes
from test_read import check_every_value, every_type


@pytest.mark.parametrize("encoding", ENCODINGS)
def test_a_read_written_in_each_encoding_reads_back_the_same(encoding, tmp_path):
    elements = every_type()
    data = ostrel.read(ply_bytes("binary_big_endian", elements, comments=["kept"]))
    path = tmp_path / "again.ply"
    ostrel.write(path, data, encoding)
    again = ostrel.read(path)
    assert (again.format, again.comments) == (encoding, ["kept"])
    check_every_value(again, elements)


@pytest.mark.parametrize("encoding", ENCODINGS)
def test_a_dict_of_arrays_reads_back(encoding, tmp_path):
    vertex = {f"p_{word}": extremes(word) for word in TYPE_WORDS}
    triangles = np.array([[0, 1, 2], [2, 3, 4], [5, 6, 7]], dtype=np.int32)
    ragged = (np.array([0, 0, 300, 301], dtype=np.uint64), np.arange(301, dtype=np.float32))
    path = tmp_path / "arrays.ply"
    ostrel.write(path, {"vertex": vertex, "face": {"vertex_indices": triangles, "ragged": ragged}},
                 encoding, comments=["from arrays"])
    data = ostrel.read(path)
    assert data.comments == ["from arrays"]
    for name, values in vertex.items():
        np.testing.assert_array_equal(data["vertex"][name], values)
    assert data["vertex"]["p_uint"].dtype == np.uint32
    np.testing.assert_array_equal(data.mesh.faces, triangles)
    read_ragged = data["face"]["ragged"]
    np.testing.assert_array_equal(read_ragged.offsets, ragged[0])
    np.testing.assert_array_equal(read_ragged.items, ragged[1])
    assert [p.count_type for p in data["face"].properties] == ["uchar", "int"]


@pytest.mark.parametrize("data, message", [
    ({"vertex": {"x": np.zeros(3, np.float32), "y": np.zeros(2, np.float32)}}, "unequal lengths"),
    ({"vertex": {"x": np.zeros(3, np.int64)}}, "dtype int64 has no PLY type"),
    ({"vertex": {"x": np.zeros(3, np.complex64)}}, "has no PLY type"),
    ({"vertex": {"x": np.zeros((2, 2, 2), np.float32)}}, "1-D"),
    ({"face": {"v": (np.array([0, 5]), np.zeros(3, np.int32))}}, "reach past the items"),
    ({"face": {"v": (np.array([0, 2, 1]), np.zeros(3, np.int32))}}, "offsets fall"),
    ({"face": {"v": (np.array([-1, 2]), np.zeros(3, np.int32))}}, "negative"),
    ({"vertex": {"two words": np.zeros(1, np.uint8)}}, "a name PLY cannot hold"),
])
def test_arrays_that_cannot_be_written_raise_value_error(data, message, tmp_path):
    path = tmp_path / "refused.ply"
    with pytest.raises(ValueError, match=message):
        ostrel.write(path, data)
    assert not path.exists()


def test_bad_encodings_and_paths_are_refused(tmp_path):
    data = {"vertex": {"x": np.zeros(1, np.float32)}}
    with pytest.raises(ValueError, match="encoding"):
        ostrel.write(tmp_path / "a.ply", data, "binary")
    with pytest.raises(OSError):
        ostrel.write(tmp_path / "no" / "such" / "folder.ply", data)
