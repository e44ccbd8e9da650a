// SPDX-License-Identifier: MIT
// The rules of the refinement schemes, apart from any storage: the point
// rules (weights and which neighbours they take), and for each scheme a step
// over (input points, count, output) that places the static points and adds
// the closing copy. The view's Refine and Unrefine run these same steps on
// the workspace; a preview runs them on buffers of its own.
//
// Every coordinate is computed by the written formula in its written order
// (the build forbids contracting a product and a sum into one operation), so
// that a step gives the same bits wherever it runs.
#pragma once

#include "editor/CurvePoint.h"
#include "refine/RefineChecks.h" // RefineRefusal

// --- point rules ----------------------------------------------------------
// Every record they build is a computed one: bStatic false.

// Corner cutting: the cut point of edge (a, b) near a, 0.75*a + 0.25*b ...
inline CurvePoint CutNear(const CurvePoint& a, const CurvePoint& b) noexcept {
    return {0.75 * a.x + 0.25 * b.x, 0.75 * a.y + 0.25 * b.y, false};
}
// ... and the one near b, 0.25*a + 0.75*b.
inline CurvePoint CutFar(const CurvePoint& a, const CurvePoint& b) noexcept {
    return {0.25 * a.x + 0.75 * b.x, 0.25 * a.y + 0.75 * b.y, false};
}
// Averaging: (a + b) * 0.5.
inline CurvePoint Average(const CurvePoint& a, const CurvePoint& b) noexcept {
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5, false};
}
// The four-point rule on edge (p0, p1) between its neighbours before and
// after: ((0.5625*p1 - 0.0625*after) - 0.0625*before) + 0.5625*p0.
inline CurvePoint FourPoint(const CurvePoint& before, const CurvePoint& p0, const CurvePoint& p1,
                            const CurvePoint& after) noexcept {
    return {((0.5625 * p1.x - 0.0625 * after.x) - 0.0625 * before.x) + 0.5625 * p0.x,
            ((0.5625 * p1.y - 0.0625 * after.y) - 0.0625 * before.y) + 0.5625 * p0.y, false};
}
// Undoing a cut: 1.5*a - 0.5*b, the end of the cut edge on a's side.
inline CurvePoint Uncut(const CurvePoint& a, const CurvePoint& b) noexcept {
    return {1.5 * a.x - 0.5 * b.x, 1.5 * a.y - 0.5 * b.y, false};
}
// Undoing an average: 0.5*m0 - 2*v + 2.5*m1, the coarse point behind an edge
// midpoint, a vertex point and the next edge midpoint.
inline CurvePoint Unaverage(const CurvePoint& m0, const CurvePoint& v,
                            const CurvePoint& m1) noexcept {
    return {0.5 * m0.x - 2 * v.x + 2.5 * m1.x, 0.5 * m0.y - 2 * v.y + 2.5 * m1.y, false};
}
// b reflected in a: 2*a - b.
inline CurvePoint Reflect(const CurvePoint& a, const CurvePoint& b) noexcept {
    return {2 * a.x - b.x, 2 * a.y - b.y, false};
}
// p's position, not static.
inline CurvePoint Unflagged(const CurvePoint& p) noexcept {
    return {p.x, p.y, false};
}

// --- forward steps --------------------------------------------------------
// `scheme` is a scheme number of the table (refine/SchemeTable.h); another
// value gives None, 0 and no output.

// A step refines at most this many points; its result then fits in m_points,
// unless static points that the scheme keeps add to it.
inline constexpr int kMaxRefineInput = 500'000;

// Why pressing the button of `scheme` would refuse the polygon p[0..n-1], or
// RefineRefusal::None. CheckRefine(view, scheme) forwards to it.
RefineRefusal CheckRefinePolygon(const CurvePoint* p, int n, int scheme) noexcept;

// The number of records RefineRule writes for this input (closing copy
// included).
int RefinedCount(const CurvePoint* in, int n, int scheme) noexcept;

// One forward step: writes to out exactly what pressing the scheme's button
// leaves in m_points (bit for bit, flags included), for an input
// CheckRefinePolygon accepts; in and out must not overlap, out holds
// RefinedCount(...) records. Returns the count written. Pure: no view, no
// log, no allocation. A scheme whose command clears the static flags takes
// none into account and sets none.
int RefineRule(const CurvePoint* in, int n, int scheme, CurvePoint* out) noexcept;

// The rules of each scheme, as its row of the table names them: a result
// before its closing copy, each returning the count written, and the count
// with the closing copy. `closed` is whether in[0..n-1] is closed.
//
// "sp3": for each edge k, in[k] if it is static, then CutNear and CutFar of
// the edge; after the last edge in[n-1] if it is static.
int RefineSp3(const CurvePoint* in, int n, bool closed, CurvePoint* out) noexcept;
int RefinedCountSp3(const CurvePoint* in, int n, bool closed) noexcept;
// "sp4": in[0] if it is static; then for each edge the average of its two cut
// points, and for the corner after it either that corner, when static, or
// the average of the cut points on either side of it. The corner after the
// last edge is the closing corner of a closed polygon (its second cut point
// is that of edge 0); an open polygon has none, only its static end point.
int RefineSp4(const CurvePoint* in, int n, bool closed, CurvePoint* out) noexcept;
int RefinedCountSp4(const CurvePoint* in, int n, bool closed) noexcept;
// "Butterfly" on a closed polygon: for each edge i, in[i] unflagged, then
// FourPoint of the edge, its neighbours taken cyclically over the n-1
// distinct points.
int RefineButterfly(const CurvePoint* in, int n, bool closed, CurvePoint* out) noexcept;
int RefinedCountButterfly(const CurvePoint* in, int n, bool closed) noexcept;
// The closing copy of a closed polygon's result: out[count] becomes out[0],
// or `lone` when the result is empty (a single point that added none).
// Returns count + 1.
int CloseRefined(CurvePoint* out, int count, const CurvePoint& lone) noexcept;

// --- reverse steps --------------------------------------------------------

// One reverse step: writes to out the coarse polygon that pressing the
// scheme's "Reverse" button leaves in m_points, every record unflagged; in
// and out must not overlap, out holds n records. Returns the count written
// (at most n). Defined for every n >= 0.
int UnrefineRule(const CurvePoint* in, int n, int scheme, CurvePoint* out) noexcept;

// The reverse rules of the schemes.
int UnrefineSp3(const CurvePoint* in, int n, bool closed, CurvePoint* out) noexcept;
int UnrefineSp4(const CurvePoint* in, int n, bool closed, CurvePoint* out) noexcept;
int UnrefineButterfly(const CurvePoint* in, int n, bool closed, CurvePoint* out) noexcept;
