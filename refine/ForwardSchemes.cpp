// SPDX-License-Identifier: MIT
// The forward steps "sp3", "sp4" and "Butterfly" over plain arrays, and the
// checks that come before them.
#include "editor/Workspace.h" // kMaxPoints
#include "refine/SchemeTable.h"
#include "refine/SchemeUnits.h"
#include "refine/Schemes.h"

namespace {

int CountStatic(const CurvePoint* p, int n) noexcept {
    int s = 0;
    for (int i = 0; i < n; ++i)
        s += p[i].bStatic ? 1 : 0;
    return s;
}

} // namespace

RefineRefusal CheckRefinePolygon(const CurvePoint* p, int n, int scheme) noexcept {
    const SchemeRow* row = FindScheme(scheme);
    if (row == nullptr)
        return RefineRefusal::None;
    if (n > kMaxRefineInput)
        return RefineRefusal::Capacity;
    const bool closed = IsClosedPolygon(p, n);
    if (row->closedOnly && !closed)
        return RefineRefusal::NotClosed;
    // A scheme that keeps static points can pass the capacity with them.
    if (row->refinedCount(p, n, closed) > kMaxPoints)
        return RefineRefusal::Capacity;
    return RefineRefusal::None;
}

int RefinedCount(const CurvePoint* in, int n, int scheme) noexcept {
    const SchemeRow* row = FindScheme(scheme);
    return row == nullptr ? 0 : row->refinedCount(in, n, IsClosedPolygon(in, n));
}

int RefinedCountSp3(const CurvePoint* in, int n, bool closed) noexcept {
    if (n == 0)
        return 0;
    return 2 * n - 2 + CountStatic(in, n) + (closed ? 1 : 0);
}

int RefinedCountSp4(const CurvePoint* in, int n, bool closed) noexcept {
    if (n == 0)
        return 0;
    // A static first point goes in front; a static last point of an open
    // polygon goes behind (on a closed one it replaces a vertex point).
    return 2 * n - 3 + (in[0].bStatic ? 1 : 0) + (closed ? 2 : (in[n - 1].bStatic ? 1 : 0));
}

int RefinedCountButterfly(const CurvePoint* /*in*/, int n, bool /*closed*/) noexcept {
    return n == 0 ? 0 : 2 * n - 1;
}

int RefineSp3(const CurvePoint* in, int n, bool /*closed*/, CurvePoint* out) noexcept {
    int o = 0;
    for (int k = 0; k < n; ++k)
        o = Sp3Unit(in, n, k, out, o);
    return o;
}

int RefineSp4(const CurvePoint* in, int n, bool closed, CurvePoint* out) noexcept {
    if (n == 0)
        return 0;
    int o = 0;
    if (in[0].bStatic)
        out[o++] = in[0];
    for (int j = 0; j + 1 < n; ++j)
        o = Sp4Edge(in, n, closed, j, out, o);
    return o;
}

int RefineButterfly(const CurvePoint* in, int n, bool /*closed*/, CurvePoint* out) noexcept {
    for (int i = 0; i + 1 < n; ++i)
        ButterflyUnit(in, n, i, out);
    return n >= 1 ? 2 * n - 2 : 0;
}

int CloseRefined(CurvePoint* out, int count, const CurvePoint& lone) noexcept {
    out[count] = count == 0 ? lone : out[0];
    return count + 1;
}

int RefineRule(const CurvePoint* in, int n, int scheme, CurvePoint* out) noexcept {
    const SchemeRow* row = FindScheme(scheme);
    if (row == nullptr)
        return 0;
    const bool closed = IsClosedPolygon(in, n);
    const int count = row->refine(in, n, closed, out);
    if (!closed)
        return count;
    return CloseRefined(out, count,
                        row->statics == StaticPoints::Cleared ? Unflagged(in[0]) : in[0]);
}
