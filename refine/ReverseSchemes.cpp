// SPDX-License-Identifier: MIT
// The reverse steps "sp3 Reverse", "sp4 Reverse" and "Butterfly Reverse"
// over plain arrays. Each reads its input by position only and writes
// unflagged records; the polygons their formulas do not cover get the results
// listed in Unrefine.cpp, none of which reads outside the input.
#include "refine/SchemeTable.h"
#include "refine/Schemes.h"

namespace {

// The polygon stays as it is, unflagged.
int Keep(const CurvePoint* in, int n, CurvePoint* out) noexcept {
    for (int i = 0; i < n; ++i)
        out[i] = Unflagged(in[i]);
    return n;
}

} // namespace

// The pairs (in[2d], in[2d+1]) give the coarse points d; the last pair, read
// the other way round, gives one more. With an odd count the last point is
// not read.
int UnrefineSp3(const CurvePoint* in, int n, bool /*closed*/, CurvePoint* out) noexcept {
    if (n < 2)
        return Keep(in, n, out);
    const int h = n / 2;
    for (int d = 0; d < h; ++d)
        out[d] = Uncut(in[2 * d], in[2 * d + 1]);
    out[h] = Uncut(in[2 * h - 1], in[2 * h - 2]);
    return h + 1;
}

// Each point at an even position 2d, with the two before it, gives W[d], the
// coarse point d+1, which goes to position d+1. The ends: on a closed polygon
// W[0] comes from the two points cyclically before in[0] and goes to position
// 1, and W[h-1] stands at both ends; on an open polygon the first two and the
// last coarse points are reflections in the end midpoints.
int UnrefineSp4(const CurvePoint* in, int n, bool closed, CurvePoint* out) noexcept {
    const int used = closed || n % 2 == 1 ? n : n - 1; // points the formulas read
    if (closed ? n < 3 : used < 5)
        return Keep(in, n, out);
    const int h = used / 2;
    for (int d = 1; d < h; ++d)
        out[d + 1] = Unaverage(in[2 * d - 2], in[2 * d - 1], in[2 * d]);
    if (closed) {
        out[1] = Unaverage(in[n - 3], in[n - 2], in[0]);
        out[0] = out[h];
        return h + 1;
    }
    out[h + 1] = Reflect(in[2 * h], out[h]);
    out[1] = Reflect(in[2], out[2]);
    out[0] = Reflect(in[0], out[1]);
    return h + 2;
}

// The points at the even positions stay.
int UnrefineButterfly(const CurvePoint* in, int n, bool /*closed*/, CurvePoint* out) noexcept {
    const int kept = (n + 1) / 2;
    for (int d = 0; d < kept; ++d)
        out[d] = Unflagged(in[2 * d]);
    return kept;
}

int UnrefineRule(const CurvePoint* in, int n, int scheme, CurvePoint* out) noexcept {
    const SchemeRow* row = FindScheme(scheme);
    return row == nullptr ? 0 : row->unrefine(in, n, IsClosedPolygon(in, n), out);
}
