# SPDX-License-Identifier: MIT
# Types of the quorv module, which is compiled.
from os import PathLike
from typing import Literal, overload

import numpy as np
import numpy.typing as npt

__version__: str
# Every name refine takes: the toolbar's schemes, then the families.
schemes: tuple[str, ...]
families: tuple[str, ...]

Scheme = Literal["sp3", "sp4", "butterfly"]
Family = Literal["fourpoint", "lr", "mask"]
Points = npt.ArrayLike
FloatArray = npt.NDArray[np.float64]
BoolArray = npt.NDArray[np.bool_]
Path = str | PathLike[str]

@overload
def refine(points: Points, scheme: Scheme, levels: int = 1, static: None = None) -> FloatArray: ...
@overload
def refine(
    points: Points, scheme: Scheme, levels: int = 1, *, static: npt.ArrayLike
) -> tuple[FloatArray, BoolArray]: ...
@overload
def refine(
    points: Points,
    scheme: Family,
    levels: int = 1,
    static: npt.ArrayLike | None = None,
    *,
    w: float | None = None,
    degree: int | None = None,
    mask: list[float] | None = None,
) -> FloatArray | tuple[FloatArray, BoolArray]: ...
def analyze(
    name: str, *, w: float | None = None, degree: int | None = None, mask: list[float] | None = None
) -> dict[str, object]: ...
def reverse(points: Points, scheme: Scheme, levels: int = 1) -> FloatArray: ...
def load(path: Path) -> FloatArray: ...
def save(path: Path, points: Points, static: npt.ArrayLike | None = None) -> None: ...
def comb(points: Points) -> FloatArray: ...
def curvature(points: Points) -> FloatArray: ...
@overload
def limit(points: Points, scheme: Scheme, tangents: Literal[False] = False) -> FloatArray: ...
@overload
def limit(points: Points, scheme: Scheme, tangents: Literal[True]) -> tuple[FloatArray, FloatArray]: ...
def figure(
    path: Path,
    points: Points,
    previous: Points | None = None,
    preview: Scheme | Family | tuple[Scheme | Family, int] | None = None,
    comb: bool = False,
    grid: bool = False,
    scale: Literal[1, 2, 4] = 2,
    size: tuple[int, int] = (500, 400),
    *,
    w: float | None = None,
    degree: int | None = None,
    mask: list[float] | None = None,
) -> None: ...
def is_closed(points: Points) -> bool: ...
