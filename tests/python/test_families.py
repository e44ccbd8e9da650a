# SPDX-License-Identifier: MIT
# The scheme families in the module: their limits against an independent
# B-spline evaluation, polynomial reproduction, the members that are the
# toolbar's schemes, the analysis against known answers, and the errors.
import re

import numpy as np
import pytest
from scipy.interpolate import BSpline

import quorv

SQUARE = np.array([[0, 0], [100, 0], [100, 100], [0, 100], [0, 0]], dtype=np.float64)
CONTROL = np.array(
    [[0, 0], [30, 80], [90, 100], [140, 20], [200, 60], [230, 150], [170, 210], [90, 190],
     [60, 130]],
    dtype=np.float64,
)


def distance_to(points, curve):
    """The largest distance from a point of `points` to the nearest of `curve`."""
    gaps = np.linalg.norm(points[:, None, :] - curve[None, :, :], axis=2)
    return gaps.min(axis=1).max()


def densified(polygon, parts=16):
    """Points along every edge of the polygon."""
    s = np.linspace(0, 1, parts, endpoint=False)[None, :, None]
    edges = polygon[:-1, None, :] * (1 - s) + polygon[1:, None, :] * s
    return np.vstack([edges.reshape(-1, 2), polygon[-1:]])


def test_lr_degree_five_converges_to_the_quintic_bspline():
    n, k = len(CONTROL), 5
    spline = BSpline(np.arange(n + k + 1, dtype=np.float64), CONTROL, k)
    curve = spline(np.linspace(k, n, 4000))
    refined = quorv.refine(CONTROL, "lr", 7, degree=5)
    # The refined polygon is a control polygon of the same spline, whose two
    # points at each end lie a step of the polygon beyond the curve's ends;
    # the curve, ends included, lies along the polygon.
    assert distance_to(refined[2:-2], curve) < 0.05
    assert distance_to(curve, densified(refined)) < 0.05
    assert np.linalg.norm(refined[0] - curve[0]) < 2.0
    assert np.linalg.norm(refined[-1] - curve[-1]) < 2.0
    # A degree that is not the spline's is measurably elsewhere.
    assert distance_to(quorv.refine(CONTROL, "lr", 7, degree=3)[2:-2], curve) > 1


def cubic(t):
    return t**3 - 4 * t**2 + 2


@pytest.mark.parametrize("w, reproduces", [(1 / 16, True), (0.0, False), (0.05, False),
                                           (0.1, False)])
def test_fourpoint_reproduces_cubics_only_at_one_sixteenth(w, reproduces):
    t = np.arange(12, dtype=np.float64)
    closed = np.vstack([np.column_stack([t, cubic(t)]), [[0, cubic(0)]]])
    out = quorv.refine(closed, "fourpoint", 1, w=w)
    # New points of the edges whose four points do not wrap around.
    inserted = out[3:2 * 9 + 1:2]
    error = np.abs(inserted[:, 1] - cubic(inserted[:, 0])).max()
    np.testing.assert_allclose(inserted[:, 0], t[1:9] + 0.5, atol=1e-12)
    assert (error < 1e-9) == reproduces, error


@pytest.mark.parametrize(
    "family, parameters, scheme",
    [("fourpoint", {"w": 1 / 16}, "butterfly"), ("lr", {"degree": 2}, "sp3"),
     ("lr", {"degree": 3}, "sp4")],
)
def test_members_are_the_toolbar_schemes(family, parameters, scheme):
    rng = np.random.default_rng(36)
    for closed in (True, False):
        if scheme == "butterfly" and not closed:
            continue
        points = rng.integers(0, 1000, size=(17, 2)).astype(np.float64)
        if closed:
            points[-1] = points[0]
        got = quorv.refine(points, family, 3, **parameters)
        np.testing.assert_array_equal(got, quorv.refine(points, scheme, 3))
    flags = np.zeros(len(CONTROL), dtype=bool)
    flags[[0, 4]] = True
    if scheme != "butterfly":
        got = quorv.refine(CONTROL, family, 2, static=flags, **parameters)
        want = quorv.refine(CONTROL, scheme, 2, static=flags)
        np.testing.assert_array_equal(got[0], want[0])
        np.testing.assert_array_equal(got[1], want[1])


def test_a_mask_refines_as_the_scheme_it_is_the_mask_of():
    mask = quorv.analyze("lr", degree=4)["mask"]
    np.testing.assert_allclose(quorv.refine(CONTROL, "mask", 3, mask=mask),
                               quorv.refine(CONTROL, "lr", 3, degree=4), atol=1e-9)


@pytest.mark.parametrize(
    "name, parameters, continuity, support, reproduction",
    [("lr", {"degree": d}, d - 1, d + 1, 1) for d in range(1, 10)] + [
        ("sp3", {}, 1, 3, 1),
        ("sp4", {}, 2, 4, 1),
        ("butterfly", {}, 1, 6, 3),
        ("fourpoint", {"w": 1 / 16}, 1, 6, 3),
        ("fourpoint", {"w": 0.0}, 0, 2, 1),
        ("fourpoint", {"w": 0.1}, 1, 6, 1),
        ("mask", {"mask": [0.25, 0.75, 0.75, 0.25]}, 1, 3, 1),
    ],
)
def test_analyze_known_answers(name, parameters, continuity, support, reproduction):
    found = quorv.analyze(name, **parameters)
    assert (found["continuity"], found["support"], found["reproduction"]) == (
        continuity, support, reproduction)


@pytest.mark.parametrize(
    "call, words",
    [
        (lambda: quorv.refine(SQUARE, "mask", 1, mask=[0.5, 1, 0.4]), "must sum to 1"),
        (lambda: quorv.refine(SQUARE, "mask", 1, mask=[0.25, 0.75, 0.75, 0.3]), "odd"),
        (lambda: quorv.refine(SQUARE, "mask", 1), "mask=[...]"),
        (lambda: quorv.refine(SQUARE, "lr", 1, degree=10), "from 1 to 9"),
        (lambda: quorv.refine(SQUARE, "lr", 1, w=0.1), "lr takes degree="),
        (lambda: quorv.refine(SQUARE[:4], "fourpoint", 1),
         "fourpoint works only with CLOSED polygons!!! Can't continue with algorithm..."),
        (lambda: quorv.analyze("sp5"), "unknown scheme"),
        (lambda: quorv.analyze("mask", mask=[1, 0.5]), "must sum to 1"),
    ],
)
def test_refusals(call, words):
    with pytest.raises(ValueError, match=re.escape(words)):
        call()


@pytest.mark.parametrize(
    "arguments, words",
    [
        ({"preview": ("fourpoint", 2), "w": float("nan")}, "the tension w must be a finite number"),
        ({"preview": "lr", "degree": 10}, "the degree must be a whole number from 1 to 9"),
        ({"preview": ("lr", 3), "w": 0.1}, "lr takes degree=, not w="),
        ({"preview": "mask"}, "mask needs its coefficients: mask=[...]"),
        ({"preview": "mask", "mask": [0.5, 1, 0.4]}, "each of its two rules must sum to 1"),
        ({"preview": ("lr", 9), "degree": 3}, "the preview's presses must be from 1 to 8, not 9"),
        ({"preview": "sp4", "degree": 3}, "sp4 takes no parameter"),
        ({"w": 0.05}, "there is no preview"),
        ({"preview": "four"}, "unknown scheme 'four' (one of sp3, sp4, butterfly, fourpoint, lr, mask)"),
    ],
)
def test_figure_refuses_a_preview_that_names_no_member(tmp_path, arguments, words):
    path = tmp_path / "refused.png"
    with pytest.raises(ValueError, match=re.escape(words)):
        quorv.figure(path, SQUARE, **arguments)
    assert not path.exists()


def test_schemes_are_every_name_refine_takes():
    assert quorv.families == ("fourpoint", "lr", "mask")
    assert quorv.schemes == ("sp3", "sp4", "butterfly") + quorv.families
    for name in quorv.schemes:
        parameters = {"mask": [0.25, 0.75, 0.75, 0.25]} if name == "mask" else {}
        assert len(quorv.refine(SQUARE, name, 1, **parameters)) == 9, name
    # Any other name is refused, and the message lists them all.
    with pytest.raises(ValueError, match=re.escape(f"(one of {', '.join(quorv.schemes)})")):
        quorv.refine(SQUARE, "Lr")
    # A toolbar scheme still refuses a family's parameter.
    with pytest.raises(TypeError):
        quorv.refine(SQUARE, "sp3", 1, w=0.1)
