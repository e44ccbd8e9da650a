// SPDX-License-Identifier: MIT
// The forward steps unit by unit: the records one input point (or edge)
// adds to a result, written by the same point rules in the same order as the
// whole step (refine/ForwardSchemes.cpp runs its loops over these), so that a
// result kept from an earlier step can be brought up to date where its input
// changed, with the bits a whole step gives.
//
// Units, in result order:
// - "sp3": unit k of n (0 <= k < n) is in[k] when it is static, then, while
//   k + 1 < n, CutNear and CutFar of edge (k, k+1). It reads in[k] and
//   in[k+1] and starts at 2k plus the static points among in[0 .. k-1].
// - "sp4": unit j of n - 1 (0 <= j < n-1) is edge j's two records (the last
//   edge of an open polygon may have one), unit 0 led by in[0] when it is
//   static. It reads in[j .. j+2]; the last one in[n-2], in[n-1] and, on a
//   closed polygon, in[0] and in[1]. It starts at 2j plus 1 when in[0] is
//   static, unit 0 at 0.
// - "Butterfly": unit i of n - 1 is in[i] unflagged and the four-point record
//   of edge i, at 2i; it reads the points i-1 .. i+2 taken cyclically over
//   the n-1 distinct points.
// A closed polygon's result ends with its closing copy, record 0 again.
#pragma once

#include "editor/CurvePoint.h"
#include "refine/Schemes.h"

// Writes "sp3"'s unit k of in[0..n-1] at out[o], returning the index past it.
inline int Sp3Unit(const CurvePoint* in, int n, int k, CurvePoint* out, int o) noexcept {
    if (in[k].bStatic)
        out[o++] = in[k];
    if (k + 1 < n) {
        out[o++] = CutNear(in[k], in[k + 1]);
        out[o++] = CutFar(in[k], in[k + 1]);
    }
    return o;
}

// Writes "sp4"'s records of edge j (0 <= j < n-1) at out[o], without the
// static first point that leads unit 0; returns the index past them.
inline int Sp4Edge(const CurvePoint* in, int n, bool closed, int j, CurvePoint* out,
                   int o) noexcept {
    const CurvePoint farCut = CutFar(in[j], in[j + 1]);
    out[o++] = Average(CutNear(in[j], in[j + 1]), farCut);
    if (in[j + 1].bStatic)
        out[o++] = in[j + 1];
    else if (j + 2 < n)
        out[o++] = Average(farCut, CutNear(in[j + 1], in[j + 2]));
    else if (closed)
        out[o++] = Average(farCut, CutNear(in[0], in[1]));
    return o;
}

// Writes "Butterfly"'s unit i (0 <= i < n-1) at out[2i] and out[2i+1].
inline void ButterflyUnit(const CurvePoint* in, int n, int i, CurvePoint* out) noexcept {
    // Before in[0] comes in[n-2]; after in[n-2] come in[0] and in[1]
    // (in[n-1] is the closing copy of in[0]).
    const int before = i == 0 ? n - 2 : i - 1;
    const int next = i == n - 2 ? 0 : i + 1;
    const int after = i == n - 3 ? 0 : (i == n - 2 ? 1 : i + 2);
    out[2 * i] = Unflagged(in[i]);
    out[2 * i + 1] = FourPoint(in[before], in[i], in[next], in[after]);
}

// Inclusive stretch of units.
struct UnitStretch {
    int lo = 0;
    int hi = -1;
};

// The number of units of the scheme's step over n points.
int UnitCount(int scheme, int n) noexcept;

// The units of the scheme's step over in[0..n-1] that read any of the points
// a .. b (inclusive, within the polygon): at most two stretches, increasing
// and disjoint (two where a closed polygon's rules wrap around). Returns how
// many it wrote to `out`.
int UnitsReading(int scheme, int n, bool closed, int a, int b, UnitStretch out[2]) noexcept;

// Where unit u starts in the result; for "sp3" `staticBefore` is the number
// of static points among in[0 .. u-1].
int UnitStart(int scheme, const CurvePoint* in, int u, int staticBefore) noexcept;

// Writes the records of units lo .. hi at their places in out, as the whole
// step writes them (closing copy aside), and returns the index past the
// last. `staticBefore` as for UnitStart of lo.
int RefineUnits(int scheme, const CurvePoint* in, int n, bool closed, int lo, int hi,
                int staticBefore, CurvePoint* out) noexcept;
