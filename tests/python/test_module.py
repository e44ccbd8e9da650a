# SPDX-License-Identifier: MIT
# The quorv module's functions: results, the arrays they take and give, and
# the errors they raise with the window's words.
import ast
import errno
import importlib.metadata
import inspect
import os
import pathlib
import subprocess
import sys
import types

import numpy as np
import pytest

import quorv

CAPACITY = "Max points in array reached!!! Can't continue with algorithm..."
NOT_CLOSED = "Butterfly works only with CLOSED polygons!!! Can't continue with algorithm..."

SQUARE = np.array([[0, 0], [100, 0], [100, 100], [0, 100], [0, 0]], dtype=np.float64)
OPEN = np.array([[0, 0], [40, 0], [40, 40], [80, 40]], dtype=np.float64)


@pytest.mark.parametrize(
    "points, scheme, levels, count",
    [
        (SQUARE, "sp3", 1, 2 * 5 - 2 + 1),
        (SQUARE, "sp4", 1, 2 * 5 - 3 + 2),
        (SQUARE, "butterfly", 1, 2 * 5 - 1),
        (OPEN, "sp3", 1, 2 * 4 - 2),
        (OPEN, "sp4", 1, 2 * 4 - 3),
        (SQUARE, "sp4", 3, 33),
        (SQUARE, "sp4", 0, 5),
    ],
)
def test_refine_counts_and_closing(points, scheme, levels, count):
    before = points.copy()
    out = quorv.refine(points, scheme, levels)
    assert out.shape == (count, 2) and out.dtype == np.float64
    assert quorv.is_closed(out) == quorv.is_closed(points)
    assert not np.shares_memory(out, points)
    np.testing.assert_array_equal(points, before)


def test_refine_sp4_square_values():
    out = quorv.refine(SQUARE, "sp4")
    # Edge midpoints and corners pulled in by a quarter of the way.
    assert out[:3].tolist() == [[50.0, 0.0], [87.5, 12.5], [100.0, 50.0]]
    assert out[-1].tolist() == out[0].tolist()


def test_refine_takes_lists_and_integers():
    as_list = quorv.refine(SQUARE.astype(int).tolist(), "sp3")
    np.testing.assert_array_equal(as_list, quorv.refine(SQUARE, "sp3"))


# "sp3" adds a static point beside the cut points, "sp4" puts it in place of
# the vertex point.
@pytest.mark.parametrize("scheme, kept, added", [("sp3", True, 1), ("sp4", True, 0), ("butterfly", False, 0)])
def test_static_points(scheme, kept, added):
    flags = np.array([False, False, True, False, False])
    out, out_flags = quorv.refine(SQUARE, scheme, static=flags)
    assert out_flags.dtype == np.bool_ and out_flags.shape == (out.shape[0],)
    if kept:
        # The static corner (100, 100) stays, flagged, and is the only flag.
        assert out_flags.sum() == 1
        assert out[out_flags].tolist() == [[100.0, 100.0]]
        assert out.shape[0] == quorv.refine(SQUARE, scheme).shape[0] + added
    else:
        assert not out_flags.any()
        np.testing.assert_array_equal(out, quorv.refine(SQUARE, scheme))


def test_static_flags_follow_levels():
    flags = np.array([True, False, False, True])
    out, out_flags = quorv.refine(OPEN, "sp4", levels=2, static=flags)
    # Both static end points survive two presses in place.
    assert out_flags[0] and out_flags[-1] and out_flags.sum() == 2
    assert out[0].tolist() == [0.0, 0.0] and out[-1].tolist() == [80.0, 40.0]


@pytest.mark.parametrize("scheme", ["sp3", "sp4", "butterfly"])
def test_reverse_takes_back_a_closed_refinement(scheme):
    # Whole numbers up to 2^10 keep every weight's product exact.
    pts = np.array([[10, 20], [300, 40], [250, 260], [60, 200], [10, 20]], dtype=np.float64)
    fine = quorv.refine(pts, scheme, levels=2)
    np.testing.assert_array_equal(quorv.reverse(fine, scheme, levels=2), pts)


def test_reverse_unflags_and_levels_zero():
    np.testing.assert_array_equal(quorv.reverse(SQUARE, "sp4", levels=0), SQUARE)


@pytest.mark.parametrize(
    "call, message",
    [
        (lambda: quorv.refine(OPEN, "butterfly"), NOT_CLOSED),
        (lambda: quorv.refine(np.zeros((0, 2)), "butterfly"), NOT_CLOSED),
        (lambda: quorv.refine(np.zeros((500_001, 2)), "sp4"), CAPACITY),
        (lambda: quorv.reverse(np.zeros((1_000_001, 2)), "sp4"), CAPACITY),
        (lambda: quorv.refine(SQUARE, "sp5"),
         "unknown scheme 'sp5' (one of sp3, sp4, butterfly, fourpoint, lr, mask)"),
        (lambda: quorv.reverse(SQUARE, "Sp4"), "unknown scheme 'Sp4' (one of sp3, sp4, butterfly)"),
        (lambda: quorv.refine(SQUARE, "sp4", -1), "levels must be 0 or more, not -1"),
        (lambda: quorv.refine(np.zeros((4, 3)), "sp4"), "points must be an (n, 2) array, not of shape (4, 3)"),
        (lambda: quorv.is_closed(np.zeros(4)), "points must be an (n, 2) array, not of shape (4,)"),
        (
            lambda: quorv.refine(SQUARE, "sp3", static=[True, False]),
            "static must be a boolean array of shape (5,), not (2,)",
        ),
    ],
)
def test_errors(call, message):
    with pytest.raises(ValueError) as raised:
        call()
    assert str(raised.value) == message


def test_capacity_counts_the_static_points():
    # 500,000 points refine to 999,998 with "sp3"; three static points more
    # would pass the million the editor's polygon holds.
    n = 500_000
    pts = np.stack([np.arange(n, dtype=np.float64), np.zeros(n)], axis=1)
    flags = np.zeros(n, dtype=bool)
    out, _ = quorv.refine(pts, "sp3", static=flags)
    assert out.shape == (2 * n - 2, 2)
    flags[:3] = True
    with pytest.raises(ValueError, match="Max points in array reached"):
        quorv.refine(pts, "sp3", static=flags)


@pytest.mark.parametrize(
    "call, count",
    [
        (lambda: quorv.refine(np.zeros((0, 2)), "sp4", levels=2**62), 0),
        (lambda: quorv.reverse(np.array([[5.0, 6.0]]), "sp3", levels=2**62), 1),
        (lambda: quorv.reverse(SQUARE[:3], "sp4", levels=2**62), 3),
    ],
)
def test_many_levels_of_a_polygon_the_press_leaves_alone(call, count):
    assert call().shape == (count, 2)


def test_refused_level_gives_no_partial_result():
    # The second press of three needs a closed polygon that the first did
    # not leave: nothing comes back.
    with pytest.raises(ValueError, match="CLOSED"):
        quorv.refine(OPEN, "butterfly", levels=3)


def test_save_and_load(tmp_path):
    path = tmp_path / "curve.txt"
    fine = quorv.refine(np.array([[10, 10], [301, 17], [150, 250], [10, 10]], float), "sp4", 2)
    quorv.save(path, fine)
    text = path.read_bytes()
    assert text.startswith(b"[velkmarin.eilute.BUTINAI.turi.buti.faile]\r\n")
    loaded = quorv.load(str(path))
    # The point file keeps whole pixels, truncated toward zero.
    np.testing.assert_array_equal(loaded, np.trunc(fine))
    # A refined pair saves as its points.
    quorv.save(path, *quorv.refine(SQUARE, "sp3", static=[True] * 5))
    assert quorv.load(path).shape == (9 + 5, 2)


def test_load_takes_a_full_polygon(tmp_path):
    path = tmp_path / "full.txt"
    path.write_bytes(b"\r\n".join([b"[velkmarin.eilute.BUTINAI.turi.buti.faile]"] + [b"-7:9"] * 1_000_000))
    loaded = quorv.load(path)
    assert loaded.shape == (1_000_000, 2) and (loaded == [-7.0, 9.0]).all()


def test_load_errors(tmp_path):
    bad = tmp_path / "bad.txt"
    for content, message in [
        (b"not a point file\r\n1:2", "wrong file format"),
        (b"[velkmarin.eilute.BUTINAI.turi.buti.faile]\r\n1:2\r\n3 4", "wrong file format - no coord"),
        (
            b"\r\n".join([b"[velkmarin.eilute.BUTINAI.turi.buti.faile]"] + [b"1:2"] * 1_000_001),
            "wrong file format - more than 1000000 points",
        ),
    ]:
        bad.write_bytes(content)
        with pytest.raises(ValueError) as raised:
            quorv.load(bad)
        assert str(raised.value) == message


def test_save_errors(tmp_path):
    with pytest.raises(ValueError) as raised:
        quorv.save(tmp_path / "empty.txt", np.zeros((0, 2)))
    assert str(raised.value) == "no points to add"
    assert not (tmp_path / "empty.txt").exists()
    # A refused save leaves the old file as it was.
    kept = tmp_path / "kept.txt"
    quorv.save(kept, SQUARE)
    before = kept.read_bytes()
    with pytest.raises(ValueError):
        quorv.save(kept, SQUARE, static=[True])
    assert kept.read_bytes() == before


# A file that cannot be read or written raises the OSError subclass of its
# errno, naming the file, with the window's reason as strerror.
@pytest.mark.parametrize(
    "make, call, error, number",
    [
        (lambda d: d / "missing.txt", quorv.load, FileNotFoundError, errno.ENOENT),
        (lambda d: d, quorv.load, IsADirectoryError, errno.EISDIR),
        (lambda d: (d / "dangling.txt").symlink_to(d / "nowhere") or d / "dangling.txt", quorv.load,
         FileNotFoundError, errno.ENOENT),
        (lambda d: (d / "locked.txt").write_bytes(b"") or os.chmod(d / "locked.txt", 0) or d / "locked.txt",
         quorv.load, PermissionError, errno.EACCES),
        (lambda d: d / "no-such-folder" / "curve.txt", lambda p: quorv.save(p, SQUARE), FileNotFoundError,
         errno.ENOENT),
        (lambda d: (d / "plain").write_bytes(b"") or d / "plain" / "curve.txt", lambda p: quorv.save(p, SQUARE),
         NotADirectoryError, errno.ENOTDIR),
        (lambda d: d / "no-such-folder" / "curve.png", lambda p: quorv.figure(p, SQUARE), FileNotFoundError,
         errno.ENOENT),
    ],
)
def test_file_errors(tmp_path, make, call, error, number):
    path = make(tmp_path)
    if error is PermissionError and os.geteuid() == 0:
        pytest.skip("the superuser reads any file")
    with pytest.raises(error) as raised:
        call(path)
    assert raised.value.errno == number
    assert raised.value.filename == str(path)
    assert raised.value.strerror == os.strerror(number)


NOT_REAL = [
    np.array([[1 + 1j, 2], [3, 4]]),
    [["1", "2"], ["3", "4"]],
    None,
    [[1.0, None], [2.0, 3.0]],
    np.array([[True, False]]),
]


@pytest.mark.parametrize("points", NOT_REAL)
@pytest.mark.parametrize(
    "call",
    [
        lambda p: quorv.refine(p, "sp4"),
        lambda p: quorv.reverse(p, "sp4"),
        quorv.curvature,
        lambda p: quorv.limit(p, "sp3"),
        quorv.comb,
        quorv.is_closed,
        lambda p: quorv.save("/nonexistent/never-written.txt", p),
        lambda p: quorv.figure("/nonexistent/never-written.png", p),
        lambda p: quorv.figure("/nonexistent/never-written.png", SQUARE, previous=p if p is not None else "x"),
    ],
)
def test_points_that_are_not_real_numbers(points, call):
    with pytest.raises(TypeError, match="points must be an array of real numbers"):
        call(points)


@pytest.mark.parametrize(
    "flags",
    [
        [np.nan, 0.0, 0.0, 0.0, 0.0],
        [1, 0, 0, 0, 0],
        ["True", "False", "False", "False", "False"],
        [None] * 5,
    ],
)
def test_static_flags_that_are_not_boolean(flags):
    with pytest.raises(ValueError, match="static must be a boolean array"):
        quorv.refine(SQUARE, "sp3", static=flags)


def regular_polygon(n, radius, turns=1):
    t = turns * 2 * np.pi * np.arange(n + 1) / n
    return np.stack([radius * np.cos(t), radius * np.sin(t)], axis=1)


def test_curvature_of_a_circle():
    # A regular 4,096-gon inscribed in a circle of radius 100: at every
    # vertex a turn of 2 pi / n over edges of 2 r sin(pi / n).
    n, r = 4096, 100.0
    pts = regular_polygon(n, r)
    pts[-1] = pts[0]
    k = quorv.curvature(pts)
    assert k.shape == (n + 1,)
    assert np.abs(k - 1 / r).max() < 1e-5
    exact = (2 * np.pi / n) / (2 * r * np.sin(np.pi / n))
    np.testing.assert_allclose(k, exact, rtol=1e-9)
    # The other way round, it turns to the other side.
    np.testing.assert_allclose(quorv.curvature(pts[::-1]), -exact, rtol=1e-9)


@pytest.mark.parametrize(
    "points, expected",
    [
        # Open: no curvature at its ends; a right turn on a unit edge is pi/2.
        ([[0, 0], [1, 0], [1, 1]], [np.nan, np.pi / 2, np.nan]),
        ([[0, 0], [1, 0], [1, -1]], [np.nan, -np.pi / 2, np.nan]),
        # Straight on: none.
        ([[0, 0], [5, 0], [10, 0]], [np.nan, 0.0, np.nan]),
        # The mean of the two edges, 1 and 3.
        ([[0, 0], [1, 0], [1, 3]], [np.nan, np.pi / 4, np.nan]),
        # A repeated point: its two vertices have an edge of no length.
        ([[0, 0], [1, 0], [1, 0], [1, 1], [2, 1]], [np.nan, np.nan, np.nan, -np.pi / 2, np.nan]),
        # Closed square: every corner, the closing copy as the first.
        (SQUARE / 100, [np.pi / 2] * 5),
        # Too few vertices for a curvature.
        ([[0, 0], [1, 0], [0, 0]], [np.nan] * 3),
        ([[0, 0], [1, 0]], [np.nan] * 2),
        (np.zeros((0, 2)), []),
    ],
)
def test_curvature_cases(points, expected):
    np.testing.assert_allclose(quorv.curvature(points), expected, rtol=1e-12, atol=0)


def test_curvature_is_the_combs():
    # The comb's teeth are the curvature scaled so the longest is 40 pixels.
    rng = np.random.default_rng(7)
    pts = rng.integers(0, 400, size=(40, 2)).astype(float)
    pts = np.vstack([pts, pts[:1]])
    k = quorv.curvature(pts)[:-1]
    teeth = quorv.comb(pts)
    lengths = np.hypot(teeth[:, 2] - teeth[:, 0], teeth[:, 3] - teeth[:, 1])
    np.testing.assert_allclose(lengths, 40 * np.abs(k) / np.abs(k).max(), rtol=1e-9, atol=1e-9)


def closed_random(seed, n=9):
    rng = np.random.default_rng(seed)
    pts = rng.integers(0, 500, size=(n, 2)).astype(float)
    return np.vstack([pts, pts[:1]])


# The limit points by each scheme's mask, worked out over the vertices taken
# around the closed polygon, and the direction of the curve there.
MASKS = {
    "sp3": ([1 / 8, 6 / 8, 1 / 8], [-1, 0, 1]),
    "sp4": ([1 / 6, 4 / 6, 1 / 6], [-1, 0, 1]),
    "butterfly": ([0, 0, 1, 0, 0], [1, -8, 0, 8, -1]),
}


# limit takes the toolbar's schemes: quorv.schemes without the families.
@pytest.mark.parametrize("scheme", [s for s in quorv.schemes if s not in quorv.families])
@pytest.mark.parametrize("seed", range(5))
def test_limit_by_the_mask(scheme, seed):
    pts = closed_random(seed)
    ring = pts[:-1]
    weights, along = MASKS[scheme]
    half = len(weights) // 2
    at = sum(w * np.roll(ring, half - j, axis=0) for j, w in enumerate(weights))
    tangent = sum(w * np.roll(ring, half - j, axis=0) for j, w in enumerate(along))
    tangent /= np.hypot(*tangent.T)[:, None]
    got, got_tangent = quorv.limit(pts, scheme, tangents=True)
    np.testing.assert_allclose(got, np.vstack([at, at[:1]]), rtol=0, atol=1e-9)
    np.testing.assert_allclose(got_tangent, np.vstack([tangent, tangent[:1]]), rtol=0, atol=1e-9)
    np.testing.assert_array_equal(quorv.limit(pts, scheme), got)


def test_limit_is_where_presses_go():
    # The presses themselves: after ten presses of sp4 the point that stems
    # from vertex i (index 2i - 1 after each press, around the polygon) is
    # within 4^-10 of the limit; the four-point scheme keeps its vertices at
    # every 2^k-th place; sp3's first press already puts the midpoint of the
    # corner's cut edge on the limit curve.
    pts = closed_random(11)
    m = len(pts) - 1
    limit = quorv.limit(pts, "sp4")
    fine = quorv.refine(pts, "sp4", levels=10)
    index, size = np.arange(m), m
    for _ in range(10):
        size *= 2
        index = (2 * index - 1) % size
    assert np.abs(fine[index] - limit[:-1]).max() < 500 * 4.0**-10
    fine = quorv.refine(pts, "butterfly", levels=6)
    np.testing.assert_array_equal(fine[::64], pts)
    np.testing.assert_array_equal(quorv.limit(pts, "butterfly"), pts)
    cut = quorv.refine(pts, "sp3")[:-1]
    mid = (cut[np.arange(m) * 2 - 1] + cut[np.arange(m) * 2]) / 2
    np.testing.assert_allclose(quorv.limit(pts, "sp3")[:-1], mid, rtol=0, atol=1e-9)


@pytest.mark.parametrize("scheme", ["sp3", "sp4"])
def test_limit_of_an_open_polygon_at_its_ends(scheme):
    # The ends of the refined polygon run toward the ends of the limit.
    pts = closed_random(3)[:-1]
    limit, tangent = quorv.limit(pts, scheme, tangents=True)
    fine = quorv.refine(pts, scheme, levels=14)
    for end, inward in [(0, 1), (-1, -2)]:
        assert np.hypot(*(fine[end] - limit[end])) < 500 * 2.0**-12
        step = (fine[inward] - fine[end]) * (1 if end == 0 else -1)
        np.testing.assert_allclose(step / np.hypot(*step), tangent[end], atol=1e-3)
    np.testing.assert_array_equal(limit[1:-1], quorv.limit(np.vstack([pts, pts[:1]]), scheme)[1:-2])


@pytest.mark.parametrize(
    "points, scheme, expected",
    [
        (np.zeros((0, 2)), "sp4", np.zeros((0, 2))),
        ([[3, 4]], "sp3", [[3, 4]]),
        ([[3, 4], [3, 4]], "butterfly", [[3, 4], [3, 4]]),
        ([[3, 4]], "sp4", [[3, 4]]),
        ([[0, 0], [2, 4]], "sp3", [[1, 2], [1, 2]]),
        ([[0, 0], [2, 4]], "sp4", [[np.nan, np.nan]] * 2),
        ([[0, 0], [6, 0], [6, 6]], "sp4", [[5, 1]] * 3),
        ([[np.nan, 0]], "sp3", [[np.nan, np.nan]]),
    ],
)
def test_limit_of_few_points(points, scheme, expected):
    np.testing.assert_allclose(quorv.limit(points, scheme), np.array(expected, float).reshape(-1, 2))


def test_limit_refuses_butterfly_on_an_open_polygon():
    with pytest.raises(ValueError) as raised:
        quorv.limit(OPEN, "butterfly")
    assert str(raised.value) == NOT_CLOSED


def test_signatures_and_metadata():
    assert str(inspect.signature(quorv.curvature)) == "(points)"
    assert str(inspect.signature(quorv.limit)) == "(points, scheme, tangents=False)"
    assert list(inspect.signature(quorv.figure).parameters)[:7] == [
        "path", "points", "previous", "preview", "comb", "grid", "scale"]
    assert importlib.metadata.version("quorv") == quorv.__version__
    # The stubs declare every public function, with the same parameters.
    stubs = pathlib.Path(quorv.__file__).with_name("__init__.pyi").read_text()
    tree = ast.parse(stubs)
    declared = {
        f.name: [a.arg for a in f.args.args + f.args.kwonlyargs] for f in tree.body if isinstance(f, ast.FunctionDef)
    }
    public = {n for n in dir(quorv) if callable(getattr(quorv, n)) and not n.startswith("_")}
    assert set(declared) == public
    for name, params in declared.items():
        assert params == list(inspect.signature(getattr(quorv, name)).parameters), name
    assert pathlib.Path(quorv.__file__).with_name("py.typed").exists()


def test_comb():
    # An equilateral-ish closed triangle: a tooth at each corner, the longest
    # 40 pixels long, every one from its vertex.
    tri = np.array([[0, 0], [200, 0], [100, 173], [0, 0]], dtype=np.float64)
    teeth = quorv.comb(tri)
    assert teeth.shape == (3, 4)
    np.testing.assert_array_equal(teeth[:, :2], tri[:3])
    lengths = np.hypot(teeth[:, 2] - teeth[:, 0], teeth[:, 3] - teeth[:, 1])
    assert lengths.max() == pytest.approx(40.0, abs=1e-9)
    # The teeth point into the turn: toward the triangle's inside.
    centre = tri[:3].mean(axis=0)
    assert (np.hypot(*(teeth[:, 2:] - centre).T) < np.hypot(*(teeth[:, :2] - centre).T)).all()


@pytest.mark.parametrize(
    "points",
    [np.zeros((0, 2)), np.array([[1.0, 2.0], [3.0, 4.0]]), np.array([[0, 0], [5, 0], [10, 0]], float)],
)
def test_comb_without_teeth(points):
    assert quorv.comb(points).shape == (0, 4)


@pytest.mark.parametrize(
    "points, closed",
    [
        (np.zeros((0, 2)), False),
        (np.array([[3.0, 4.0]]), True),
        (SQUARE, True),
        (OPEN, False),
        (np.array([[0.0, 0.0], [1.0, 1.0], [-0.0, 0.0]]), True),
        (np.array([[np.nan, 0.0], [1.0, 1.0], [np.nan, 0.0]]), False),
    ],
)
def test_is_closed(points, closed):
    assert quorv.is_closed(points) is closed


def test_module_facts():
    assert quorv.schemes == ("sp3", "sp4", "butterfly", "fourpoint", "lr", "mask")
    # One version for the program and the module.
    script = os.environ["QUORV_SCRIPT"]
    shown = subprocess.run([script, "--version"], capture_output=True, text=True, check=True)
    assert shown.stdout.strip() == f"quorv-script {quorv.__version__}"


def test_readme_example(monkeypatch):
    # The README's example, with a stand-in for matplotlib (not a dependency
    # of the tests) that keeps what it was asked to plot.
    readme = (pathlib.Path(__file__).parents[2] / "README.md").read_text()
    example = readme.split("```python\n", 1)[1].split("```", 1)[0]
    assert len(example.strip().splitlines()) == 5
    plotted = []
    pyplot = types.ModuleType("matplotlib.pyplot")
    pyplot.plot = lambda *args: plotted.extend(args)
    pyplot.axis = pyplot.show = lambda *args: None
    matplotlib = types.ModuleType("matplotlib")
    matplotlib.pyplot = pyplot
    monkeypatch.setitem(sys.modules, "matplotlib", matplotlib)
    monkeypatch.setitem(sys.modules, "matplotlib.pyplot", pyplot)
    exec(compile(example, "README.md", "exec"), {})
    x, y = plotted[3], plotted[4]
    assert x.shape == y.shape == (65,)
    np.testing.assert_array_equal(np.stack([x, y], axis=1), quorv.refine(SQUARE, "sp4", levels=4))
