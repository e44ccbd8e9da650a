// SPDX-License-Identifier: MIT
// The forward steps "sp3", "sp4" and "Butterfly" over plain arrays, and the
// checks that come before them.
#include "editor/CQuorvView.h" // scheme numbers, kMaxPoints
#include "refine/Schemes.h"

namespace {

// A step refines at most this many points; its result then fits in m_points
// ("sp3" with static points is checked separately).
constexpr int kMaxRefineInput = 500'000;

int CountStatic(const CurvePoint* p, int n) noexcept {
    int s = 0;
    for (int i = 0; i < n; ++i)
        s += p[i].bStatic ? 1 : 0;
    return s;
}

} // namespace

RefineRefusal CheckRefinePolygon(const CurvePoint* p, int n, int scheme) noexcept {
    if (n > kMaxRefineInput)
        return RefineRefusal::Capacity;
    if (scheme == SCHEME_BUTTERFLY && !IsClosedPolygon(p, n))
        return RefineRefusal::NotClosed;
    // "sp3" adds every static point to its cut points, so at most 3n-1
    // records; only above that size are the static points counted.
    if (scheme == SCHEME_SP3 && 3 * n - 1 > kMaxPoints && RefinedCount(p, n, scheme) > kMaxPoints)
        return RefineRefusal::Capacity;
    return RefineRefusal::None;
}

int RefinedCount(const CurvePoint* in, int n, int scheme) noexcept {
    if (n == 0)
        return 0;
    const int closing = IsClosedPolygon(in, n) ? 1 : 0;
    switch (scheme) {
    case SCHEME_SP3:
        return 2 * n - 2 + CountStatic(in, n) + closing;
    case SCHEME_SP4:
        // A static first point goes in front; a static last point of an open
        // polygon goes behind (on a closed one it replaces a vertex point).
        return 2 * n - 3 + (in[0].bStatic ? 1 : 0) + (closing ? 2 : (in[n - 1].bStatic ? 1 : 0));
    case SCHEME_BUTTERFLY:
        return 2 * n - 1;
    default:
        return 0;
    }
}

int RefineSp3(const CurvePoint* in, int n, CurvePoint* out) noexcept {
    int o = 0;
    for (int k = 0; k + 1 < n; ++k) {
        if (in[k].bStatic)
            out[o++] = in[k];
        out[o++] = CutNear(in[k], in[k + 1]);
        out[o++] = CutFar(in[k], in[k + 1]);
    }
    if (n >= 1 && in[n - 1].bStatic)
        out[o++] = in[n - 1];
    return o;
}

int RefineSp4(const CurvePoint* in, int n, bool closed, CurvePoint* out) noexcept {
    if (n == 0)
        return 0;
    int o = 0;
    if (in[0].bStatic)
        out[o++] = in[0];
    for (int j = 0; j + 1 < n; ++j) {
        const CurvePoint farCut = CutFar(in[j], in[j + 1]);
        out[o++] = Average(CutNear(in[j], in[j + 1]), farCut);
        if (in[j + 1].bStatic)
            out[o++] = in[j + 1];
        else if (j + 2 < n)
            out[o++] = Average(farCut, CutNear(in[j + 1], in[j + 2]));
        else if (closed)
            out[o++] = Average(farCut, CutNear(in[0], in[1]));
    }
    return o;
}

int RefineButterfly(const CurvePoint* in, int n, CurvePoint* out) noexcept {
    for (int i = 0; i + 1 < n; ++i) {
        // Before in[0] comes in[n-2]; after in[n-2] come in[0] and in[1]
        // (in[n-1] is the closing copy of in[0]).
        const int before = i == 0 ? n - 2 : i - 1;
        const int next = i == n - 2 ? 0 : i + 1;
        const int after = i == n - 3 ? 0 : (i == n - 2 ? 1 : i + 2);
        out[2 * i] = Unflagged(in[i]);
        out[2 * i + 1] = FourPoint(in[before], in[i], in[next], in[after]);
    }
    return n >= 1 ? 2 * n - 2 : 0;
}

int CloseRefined(CurvePoint* out, int count, const CurvePoint& lone) noexcept {
    out[count] = count == 0 ? lone : out[0];
    return count + 1;
}

int RefineRule(const CurvePoint* in, int n, int scheme, CurvePoint* out) noexcept {
    const bool closed = IsClosedPolygon(in, n);
    int count = 0;
    switch (scheme) {
    case SCHEME_SP3:
        count = RefineSp3(in, n, out);
        break;
    case SCHEME_SP4:
        count = RefineSp4(in, n, closed, out);
        break;
    case SCHEME_BUTTERFLY:
        count = RefineButterfly(in, n, out);
        break;
    default:
        return 0;
    }
    if (!closed)
        return count;
    return CloseRefined(out, count, scheme == SCHEME_BUTTERFLY ? Unflagged(in[0]) : in[0]);
}
