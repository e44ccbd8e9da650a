# SPDX-License-Identifier: MIT
# "sp4" written again with numpy, for the benchmark's comparison: a closed or
# open polygon without static points, every coordinate by the same formulas
# in the same order as the editor's rule, so that the results agree bit for
# bit.
import numpy as np


def sp4(p):
    n = len(p)
    closed = n >= 1 and bool((p[0] == p[-1]).all())
    a, b = p[:-1], p[1:]
    near = 0.75 * a + 0.25 * b
    far = 0.25 * a + 0.75 * b
    edge = (near + far) * 0.5
    # The corner after edge j takes the near cut of edge j + 1; a closed
    # polygon's last corner takes that of edge 0.
    next_near = np.concatenate([near[1:], near[:1]]) if closed else near[1:]
    corner = (far[: len(next_near)] + next_near) * 0.5
    edges = len(edge)
    out = np.empty((edges + len(corner) + (1 if closed else 0), 2))
    out[0 : 2 * edges : 2] = edge
    out[1 : 2 * len(corner) : 2] = corner
    if closed:
        out[-1] = out[0]
    return out
