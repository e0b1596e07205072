# Python module - type hints of the ostrel package.
import os
from typing import IO, Dict, Iterable, List, Mapping, NamedTuple, Optional, Sequence, Tuple, Union

import numpy as np

class NotPlyError(ValueError): ...
class ReadError(OSError): ...

class PlyList(NamedTuple):
    offsets: np.ndarray
    items: np.ndarray
    @property
    def counts(self) -> np.ndarray: ...
    def __len__(self) -> int: ...

class PlyProperty(NamedTuple):
    name: str
    is_list: bool
    type: str
    count_type: str
    kept: bool
    not_kept: str

class PlyElement:
    name: str
    count: int
    declared_count: int
    properties: List[PlyProperty]
    def __getitem__(self, name: str) -> Union[np.ndarray, PlyList]: ...
    def __contains__(self, name: str) -> bool: ...
    def __len__(self) -> int: ...
    def keys(self) -> List[str]: ...
    def items(self) -> List[Tuple[str, Union[np.ndarray, PlyList]]]: ...

class Mesh:
    @property
    def points(self) -> Optional[np.ndarray]: ...
    @property
    def normals(self) -> Optional[np.ndarray]: ...
    @property
    def colours(self) -> Optional[np.ndarray]: ...
    @property
    def texcoords(self) -> Optional[np.ndarray]: ...
    @property
    def faces(self) -> Union[np.ndarray, PlyList, None]: ...

class PlyData:
    format: str
    version: str
    comments: List[str]
    obj_info: List[str]
    elements: List[PlyElement]
    mesh: Mesh
    incomplete: str
    def get(self, name: str, default: Optional[PlyElement] = ...) -> Optional[PlyElement]: ...
    def __getitem__(self, name: str) -> PlyElement: ...
    def __contains__(self, name: str) -> bool: ...

_Source = Union[str, os.PathLike, bytes, bytearray, memoryview, IO[bytes]]
_Column = Union[np.ndarray, PlyList, Tuple[np.ndarray, np.ndarray]]

def read(
    source: _Source,
    properties: Optional[Mapping[str, Optional[Sequence[str]]]] = ...,
    threads: Optional[int] = ...,
) -> PlyData: ...
def write(
    path: Union[str, os.PathLike],
    data: Union[PlyData, Mapping[str, Mapping[str, _Column]]],
    encoding: str = ...,
    comments: Iterable[str] = ...,
    threads: int = ...,
) -> None: ...
