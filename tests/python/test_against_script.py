# SPDX-License-Identifier: MIT
# The module against the editor itself: the same seeded random polygons,
# static points and runs of presses (forward, reverse, refused) by any of
# quorv.schemes (a family's with one of its members, stepped as Curve >
# Family Step does) go through quorv-script, which runs the window's
# commands and prints every coordinate with %.17g, and through the module;
# every double must have the same bits, every flag and every refusal
# message must agree.
import os
import re
import subprocess

import numpy as np
import pytest

import quorv

SCRIPT = os.environ["QUORV_SCRIPT"]
SIGNATURE = b"[velkmarin.eilute.BUTINAI.turi.buti.faile]"
COMMANDS = {
    ("sp3", False): "ID_SCHEME_SP3",
    ("sp4", False): "ID_SCHEME_SP4",
    ("butterfly", False): "ID_SCHEME_BUTTERFLY",
    ("sp3", True): "ID_SCHEME_SP3_REVERSE",
    ("sp4", True): "ID_SCHEME_SP4_REVERSE",
    ("butterfly", True): "ID_SCHEME_BUTTERFLY_REVERSE",
}
# The members a run of a family's steps takes, each with a parameter that
# quorv-script's step line reads back to the same double.
MEMBERS = {
    "fourpoint": [{"w": 1 / 16}, {"w": 0.05}, {"w": 0.0}, {"w": -0.03125}, {"w": 0.1}],
    "lr": [{"degree": d} for d in range(1, 10)],
    "mask": [{"mask": [0.25, 0.75, 0.75, 0.25]}, {"mask": [0.5, 1.0, 0.5]},
             {"mask": [-0.0625, 0.0, 0.5625, 1.0, 0.5625, 0.0, -0.0625]}],
}
# Printed points stay few enough for a quick run.
MAX_POINTS = 3000


def step_line(family, member):
    """quorv-script's line for one step of a family's member."""
    ((name, value),) = member.items()
    if name == "mask":
        value = ",".join(repr(float(c)) for c in value)
    return f"step {family} {name}={value!r}" if name == "w" else f"step {family} {name}={value}"


def clears_flags(scheme, member):
    """Whether the step clears the static flags first, refused or not: every
    family's member but Lane-Riesenfeld of degree 2 and 3 (which are "sp3"
    and "sp4"), and "butterfly"."""
    if scheme in quorv.families:
        return not (scheme == "lr" and member["degree"] in (2, 3))
    return scheme == "butterfly"


def random_polygon(rng):
    """Distinct whole-pixel points inside the default 500 x 400 canvas, open
    or closed, and the indices to make static."""
    n = int(rng.integers(0, 13))
    cells = rng.choice(460 * 360, size=n, replace=False)
    pts = np.stack([20 + cells % 460, 20 + cells // 460], axis=1).astype(np.float64)
    if n >= 2 and rng.random() < 0.6:
        pts = np.vstack([pts, pts[:1]])
    share = rng.choice([0.0, 0.2, 0.5])
    statics = [i for i in range(len(pts)) if rng.random() < share]
    return pts, statics


def press(cur, flags, scheme, member, reverse):
    """One press of a button on (cur, flags); the message of a refusal."""
    if reverse:
        return quorv.reverse(cur, scheme), np.zeros(0, bool), None
    if clears_flags(scheme, member):
        flags = np.zeros_like(flags)  # its command clears the flags, refused or not
    try:
        out, out_flags = quorv.refine(cur, scheme, static=flags, **member)
        return out, out_flags, None
    except ValueError as refused:
        return cur, flags, str(refused)


def run_module(cur, flags, scheme, member, reverse, count):
    """`count` presses, as one call with levels when none is refused."""
    if reverse:
        return quorv.reverse(cur, scheme, levels=count), np.zeros(0, bool), []
    try:
        if clears_flags(scheme, member):
            flags = np.zeros_like(flags)
        out, out_flags = quorv.refine(cur, scheme, levels=count, static=flags, **member)
        return out, out_flags, []
    except ValueError:
        messages = []
        for _ in range(count):
            cur, flags, message = press(cur, flags, scheme, member, False)
            if message is not None:
                messages.append(message)
        return cur, flags, messages


def parse(output):
    """The printed polygons in order, each with the error messages shown
    since the one before."""
    lines = output.splitlines()
    blocks, messages, i = [], [], 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("points "):
            n = int(line.split()[1])
            rows = [lines[i + 1 + k].split() for k in range(n)]
            pts = np.array([[float(r[0]), float(r[1])] for r in rows], dtype=np.float64).reshape(n, 2)
            flags = np.array([r[2] == "1" for r in rows], dtype=bool)
            blocks.append((pts, flags, messages))
            messages = []
            i += n + 1
            continue
        if line.startswith("message error: "):
            messages.append(line[len("message error: "):])
        i += 1
    return blocks


def same_bits(a, b):
    return a.shape == b.shape and np.array_equal(
        np.ascontiguousarray(a).view(np.uint64), np.ascontiguousarray(b).view(np.uint64)
    )


@pytest.mark.parametrize("seed", range(80))
def test_module_equals_the_editor(seed, tmp_path):
    rng = np.random.default_rng(seed)
    pts, statics = random_polygon(rng)
    path = tmp_path / "polygon.txt"
    lines = [SIGNATURE] + [b"%d:%d" % (int(x), int(y)) for x, y in pts]
    path.write_bytes(b"\r\n".join(lines))

    script = [f"answer {path}", "command ID_POINTS_LOAD", "command ID_TOGGLE_LEFT_MODE"]
    for i in statics:
        x, y = int(pts[i, 0]), int(pts[i, 1])
        script += [f"lpress {x} {y}", f"lrelease {x} {y}"]
    script.append("points")

    # The runs of presses are planned on the module's results, so that the
    # polygon stays small; the script then replays them.
    head = subprocess.run([SCRIPT], input="\n".join(script) + "\n", capture_output=True, text=True)
    assert head.returncode == 0, head.stderr
    start_pts, start_flags, _ = parse(head.stdout)[0]
    assert same_bits(start_pts, pts)
    assert start_flags.any() == bool(statics)

    cur, flags = start_pts, start_flags
    expected = []
    toolbar = [name for name in quorv.schemes if name not in quorv.families]
    for _ in range(int(rng.integers(2, 7))):
        scheme = str(rng.choice(quorv.schemes))
        family = scheme in quorv.families
        member = MEMBERS[scheme][int(rng.integers(len(MEMBERS[scheme])))] if family else {}
        # The module reverses the toolbar's schemes only.
        reverse = not family and bool(rng.random() < 0.35)
        count = int(rng.integers(1, 4))
        while not reverse and count > 1 and len(cur) * 2**count > MAX_POINTS:
            count -= 1
        if not reverse and len(cur) * 2 > MAX_POINTS:
            scheme, member, reverse = str(rng.choice(toolbar)), {}, True
        cur, flags, messages = run_module(cur, flags, scheme, member, reverse, count)
        if reverse:
            flags = np.zeros(len(cur), bool)
        expected.append((cur, flags, messages))
        line = step_line(scheme, member) if member else f"command {COMMANDS[(scheme, reverse)]}"
        script += [line] * count + ["points"]

    done = subprocess.run([SCRIPT], input="\n".join(script) + "\n", capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    blocks = parse(done.stdout)[1:]
    assert len(blocks) == len(expected)
    for step, ((got_pts, got_flags, got_msgs), (want_pts, want_flags, want_msgs)) in enumerate(
        zip(blocks, expected)
    ):
        assert same_bits(want_pts, got_pts), f"run {step}: coordinates differ"
        np.testing.assert_array_equal(want_flags, got_flags, err_msg=f"run {step}: flags")
        assert want_msgs == got_msgs, f"run {step}: refusals"


# quorv.figure against File > Export as quorv-script runs it: the same
# workspace and display settings give the same file, byte for byte (a PDF
# apart from its creation date, an SVG apart from the number cairo gives its
# surfaces in the process).
#
# A family's member is previewed as quorv.refine names it (member: its
# keyword argument) and as quorv-script's preview line does.
@pytest.mark.parametrize(
    "name, stepped, preview, member, comb, grid, scale",
    [
        ("plain.png", False, None, {}, False, False, 2),
        ("all.png", True, ("sp3", 2), {}, True, True, 1),
        ("preview.png", False, "sp4", {}, False, True, 4),
        ("comb.svg", True, None, {}, True, False, 2),
        ("stepped.pdf", True, ("butterfly", 3), {}, False, True, 2),
        ("fourpoint.png", False, ("fourpoint", 3), {"w": 0.1}, False, True, 2),
        ("lr.png", True, ("lr", 4), {"degree": 5}, True, False, 1),
        ("lr-default.png", False, "lr", {}, False, False, 2),
        ("mask.svg", False, ("mask", 2), {"mask": [0.5, 1.0, 0.5]}, False, True, 2),
    ],
)
def test_figure_is_the_export(tmp_path, name, stepped, preview, member, comb, grid, scale):
    pts = np.array([[60, 80], [420, 50], [380, 330], [120, 300], [60, 80]], dtype=np.float64)
    path = tmp_path / "polygon.txt"
    path.write_bytes(b"\r\n".join([SIGNATURE] + [b"%d:%d" % (int(x), int(y)) for x, y in pts]))
    script = [f"answer {path}", "command ID_POINTS_LOAD"]
    current, previous = pts, None
    if stepped:
        script.append("command ID_SCHEME_SP4")
        current, previous = quorv.refine(pts, "sp4"), pts
    if not grid:
        script.append("command ID_TOGGLE_GRID")
    if preview is not None:
        scheme, levels = preview if isinstance(preview, tuple) else (preview, None)
        word = step_line(scheme, member).split()[-1] if member else None
        script.append(" ".join(str(w) for w in ("preview", scheme, levels, word) if w is not None))
    if comb:
        script.append("comb on")
    exported = tmp_path / ("script-" + name)
    script.append(f"export {exported}" + (f" {scale}" if name.endswith(".png") else ""))
    ran = subprocess.run([SCRIPT], input="\n".join(script) + "\n", capture_output=True, text=True)
    assert ran.returncode == 0, ran.stderr

    drawn = tmp_path / name
    quorv.figure(drawn, current, previous=previous, preview=preview, comb=comb, grid=grid, scale=scale,
                 **member)
    want, got = exported.read_bytes(), drawn.read_bytes()
    if name.endswith(".pdf"):
        want, got = (re.sub(rb"/CreationDate \([^)]*\)", b"", b) for b in (want, got))
    if name.endswith(".svg"):
        want, got = (re.sub(rb'id="surface[0-9]+"', b"", b) for b in (want, got))
    assert len(got) > 100 and got == want
