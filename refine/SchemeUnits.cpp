// SPDX-License-Identifier: MIT
// Which units of a forward step read which input points, and the steps over
// a stretch of units.
#include "refine/SchemeUnits.h"

#include <algorithm>

#include "refine/SchemeTable.h"

// Turns a range of input points into the units whose records depend on it, and writes such units
// at their final index in the result. UnitCount bounds the unit numbers that UnitsReading returns.
// RefineUnits takes its first index from UnitStart, so a stretch can be written without running
// the units before it.
int UnitCount(int scheme, int n) noexcept {
    if (n <= 0)
        return 0;
    return scheme == SCHEME_SP3 ? n : n - 1;
}

int UnitsReading(int scheme, int n, bool closed, int a, int b, UnitStretch out[2]) noexcept {
    const int units = UnitCount(scheme, n);
    if (units <= 0 || a > b)
        return 0;
    const auto clamped = [&](int lo, int hi) {
        out[0] = {std::max(lo, 0), std::min(hi, units - 1)};
        return out[0].lo <= out[0].hi ? 1 : 0;
    };
    switch (scheme) {
    case SCHEME_SP3:
        return clamped(a - 1, b);
    case SCHEME_SP4: {
        // Unit j reads j to j+2, so point p is read by units p-2 to p.
        int count = clamped(a - 2, b);
        // The last corner of a closed polygon reads its first two points.
        if (closed && a <= 1) {
            // Extending a stretch that touches the last unit keeps the two disjoint. With n = 6
            // and a = b = 0, units 0 and 4 stay separate.
            if (count == 1 && out[0].hi >= units - 2)
                out[0].hi = units - 1;
            else
                out[count++] = {units - 1, units - 1};
        }
        return count;
    }
    case SCHEME_BUTTERFLY: {
        // The closing copy is read by none: its point is in[0].
        const int m = units;
        b = std::min(b, m - 1);
        if (a > b)
            return 0;
        int lo = a - 2;
        int hi = b + 1;
        // Catching full coverage first means at most one end wraps below, and the two pieces
        // cannot overlap.
        if (hi - lo + 1 >= m) {
            out[0] = {0, m - 1};
            return 1;
        }
        // With m = 8 and a = b = 0, lo = -2 and hi = 1 give 0..1 and 6..7.
        if (lo < 0) {
            out[0] = {0, hi};
            out[1] = {lo + m, m - 1};
            return 2;
        }
        if (hi > m - 1) {
            out[0] = {0, hi - m};
            out[1] = {lo, m - 1};
            return 2;
        }
        out[0] = {lo, hi};
        return 1;
    }
    default:
        return 0;
    }
}

int UnitStart(int scheme, const CurvePoint* in, int u, int staticBefore) noexcept {
    switch (scheme) {
    case SCHEME_SP3:
        return 2 * u + staticBefore;
    case SCHEME_SP4:
        // A static in[0] belongs to unit 0, so only later units shift by one.
        return u == 0 ? 0 : 2 * u + (in[0].bStatic ? 1 : 0);
    default:
        return 2 * u;
    }
}

int RefineUnits(int scheme, const CurvePoint* in, int n, bool closed, int lo, int hi,
                int staticBefore, CurvePoint* out) noexcept {
    int o = UnitStart(scheme, in, lo, staticBefore);
    switch (scheme) {
    case SCHEME_SP3:
        for (int k = lo; k <= hi; ++k)
            o = Sp3Unit(in, n, k, out, o);
        return o;
    case SCHEME_SP4:
        for (int j = lo; j <= hi; ++j) {
            if (j == 0 && in[0].bStatic)
                out[o++] = in[0];
            o = Sp4Edge(in, n, closed, j, out, o);
        }
        return o;
    case SCHEME_BUTTERFLY:
        for (int i = lo; i <= hi; ++i)
            ButterflyUnit(in, n, i, out);
        // ButterflyUnit places its own two records by i, so the end follows from hi alone.
        return 2 * (hi + 1);
    default:
        return o;
    }
}
