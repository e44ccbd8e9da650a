// SPDX-License-Identifier: MIT
// The parameterised families of refinement schemes.
#include "refine/SchemeFamilies.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "refine/Schemes.h"

namespace {

constexpr std::array kFamilies = {
    FamilyRow{Family::FourPoint, "fourpoint", "w", true},
    FamilyRow{Family::LaneRiesenfeld, "lr", "degree", false},
    FamilyRow{Family::Mask, "mask", "mask", false},
};

bool AnyStatic(const CurvePoint* p, int n) noexcept {
    for (int i = 0; i < n; ++i)
        if (p[i].bStatic)
            return true;
    return false;
}

// Lane-Riesenfeld of degree 2 and 3 with static points is "sp3" and "sp4".
bool KeepsAsPart(Family family, const SchemeParameters& s, const CurvePoint* in, int n) noexcept {
    return family == Family::LaneRiesenfeld && (s.degree == 2 || s.degree == 3) && AnyStatic(in, n);
}

// The four-point rule with tension w, in the order of "Butterfly"'s, so that
// w = 1/16 gives its bits: ((a*p1 - w*after) - w*before) + a*p0, a = 1/2 + w.
CurvePoint FourPointW(const CurvePoint& before, const CurvePoint& p0, const CurvePoint& p1,
                      const CurvePoint& after, double w) noexcept {
    const double a = 0.5 + w;
    return {((a * p1.x - w * after.x) - w * before.x) + a * p0.x,
            ((a * p1.y - w * after.y) - w * before.y) + a * p0.y, false};
}

int RefineFourPoint(const CurvePoint* in, int n, double w, CurvePoint* out) noexcept {
    // The distinct points are in[0 .. n-2]; in[n-1] is the closing copy.
    const int m = n - 1;
    for (int i = 0; i < m; ++i) {
        const int before = (i + m - 1) % m;
        const int next = (i + 1) % m;
        const int after = (i + 2) % m;
        out[2 * i] = Unflagged(in[i]);
        out[2 * i + 1] = FourPointW(in[before], in[i], in[next], in[after], w);
    }
    return m > 0 ? 2 * m : 0;
}

// Lane-Riesenfeld without static points: degree 1 inserts the midpoints;
// degree 2 and more cut the corners as "sp3" does and then average
// neighbours degree - 2 times, as "sp4" does once. An open polygon's pass
// loses one record at its end; a closed polygon's wraps around.
int RefineLaneRiesenfeld(const CurvePoint* in, int n, bool closed, int degree,
                         CurvePoint* out) noexcept {
    if (n < 2)
        return 0;
    int len = 0;
    if (degree == 1) {
        for (int k = 0; k + 1 < n; ++k) {
            out[len++] = Unflagged(in[k]);
            out[len++] = Average(in[k], in[k + 1]);
        }
        if (!closed)
            out[len++] = Unflagged(in[n - 1]);
        return len;
    }
    for (int k = 0; k + 1 < n; ++k) {
        out[len++] = CutNear(in[k], in[k + 1]);
        out[len++] = CutFar(in[k], in[k + 1]);
    }
    for (int pass = 2; pass < degree && len > 0; ++pass) {
        const CurvePoint first = out[0];
        for (int i = 0; i + 1 < len; ++i)
            out[i] = Average(out[i], out[i + 1]);
        if (closed)
            out[len - 1] = Average(out[len - 1], first);
        else
            --len;
    }
    return len;
}

// Which j the mask's record i of an open polygon reads: jlo .. jhi.
void MaskRange(int i, int length, int& jlo, int& jhi) noexcept {
    const int lo = i - length + 1; // i - 2j <= length - 1
    jlo = lo <= 0 ? -((-lo) / 2) : (lo + 1) / 2;
    jhi = i >= 0 ? i / 2 : -((-i + 1) / 2);
}

int MaskOpenCount(int n, int length) noexcept {
    int count = 0;
    for (int i = 0; i <= 2 * (n - 1) + length - 1; ++i) {
        int jlo = 0;
        int jhi = 0;
        MaskRange(i, length, jlo, jhi);
        if (jlo >= 0 && jhi <= n - 1 && jlo <= jhi)
            ++count;
    }
    return count;
}

int RefineMask(const CurvePoint* in, int n, bool closed, const std::vector<double>& a,
               CurvePoint* out) noexcept {
    const int length = static_cast<int>(a.size());
    int o = 0;
    if (!closed) {
        for (int i = 0; i <= 2 * (n - 1) + length - 1; ++i) {
            int jlo = 0;
            int jhi = 0;
            MaskRange(i, length, jlo, jhi);
            if (jlo < 0 || jhi > n - 1 || jlo > jhi)
                continue;
            double x = 0;
            double y = 0;
            for (int j = jlo; j <= jhi; ++j) {
                const double c = a[static_cast<std::size_t>(i - 2 * j)];
                x += c * in[j].x;
                y += c * in[j].y;
            }
            out[o++] = {x, y, false};
        }
        return o;
    }
    const int m = n - 1;
    for (int i = 0; i < 2 * m; ++i) {
        double x = 0;
        double y = 0;
        for (int k = (i % 2); k < length; k += 2) {
            const int j = (((i - k) / 2) % m + m) % m;
            const double c = a[static_cast<std::size_t>(k)];
            x += c * in[j].x;
            y += c * in[j].y;
        }
        out[o++] = {x, y, false};
    }
    return o;
}

} // namespace

std::span<const FamilyRow> FamilyTable() {
    return kFamilies;
}

const FamilyRow* FindFamily(std::string_view scriptName) noexcept {
    for (const FamilyRow& row : kFamilies)
        if (row.scriptName == scriptName)
            return &row;
    return nullptr;
}

const FamilyRow& RowOf(Family family) noexcept {
    return kFamilies[static_cast<std::size_t>(family)];
}

std::string ParameterProblem(Family family, const SchemeParameters& s) {
    switch (family) {
    case Family::FourPoint:
        if (!std::isfinite(s.w))
            return "the tension w must be a finite number";
        return {};
    case Family::LaneRiesenfeld:
        if (s.degree < kMinDegree || s.degree > kMaxDegree)
            return "the degree must be a whole number from 1 to 9";
        return {};
    case Family::Mask: {
        if (s.mask.size() < 2)
            return "a mask needs at least two coefficients";
        double sums[2] = {0, 0};
        double sizes[2] = {0, 0};
        for (std::size_t k = 0; k < s.mask.size(); ++k) {
            if (!std::isfinite(s.mask[k]))
                return "every coefficient of the mask must be a finite number";
            sums[k % 2] += s.mask[k];
            sizes[k % 2] += std::fabs(s.mask[k]);
        }
        for (int r = 0; r < 2; ++r) {
            if (std::fabs(sums[r] - 1) > 1e-12 * (1 + sizes[r])) {
                char text[160];
                std::snprintf(text, sizeof text,
                              "the mask's %s coefficients sum to %.17g; each of its two rules "
                              "must sum to 1",
                              r == 0 ? "even" : "odd", sums[r]);
                return text;
            }
        }
        return {};
    }
    }
    return "unknown family";
}

StaticPoints FamilyStatics(Family family, const SchemeParameters& s) noexcept {
    if (family == Family::LaneRiesenfeld && (s.degree == 2 || s.degree == 3))
        return StaticPoints::Kept;
    return StaticPoints::Cleared;
}

bool ClearsStaticsWithMessage(Family family, const SchemeParameters& s) noexcept {
    return family != Family::FourPoint && FamilyStatics(family, s) == StaticPoints::Cleared;
}

std::string MemberName(Family family, const SchemeParameters& s) {
    char text[64];
    switch (family) {
    case Family::FourPoint:
        std::snprintf(text, sizeof text, "fourpoint w=%g", s.w);
        return text;
    case Family::LaneRiesenfeld:
        std::snprintf(text, sizeof text, "lr degree %d", s.degree);
        return text;
    case Family::Mask: {
        std::string name = "mask [";
        for (std::size_t k = 0; k < s.mask.size(); ++k) {
            std::snprintf(text, sizeof text, "%s%g", k == 0 ? "" : ", ", s.mask[k]);
            name += text;
        }
        return name + "]";
    }
    }
    return {};
}

int FamilyRefinedCount(const CurvePoint* in, int n, Family family,
                       const SchemeParameters& s) noexcept {
    if (n == 0)
        return 0;
    const bool closed = IsClosedPolygon(in, n);
    if (KeepsAsPart(family, s, in, n))
        return s.degree == 2 ? RefinedCountSp3(in, n, closed) : RefinedCountSp4(in, n, closed);
    if (closed)
        return 2 * n - 1;
    switch (family) {
    case Family::FourPoint:
        return 0; // refused
    case Family::LaneRiesenfeld:
        return n < 2 ? 0 : (2 * n - s.degree > 0 ? 2 * n - s.degree : 0);
    case Family::Mask:
        return MaskOpenCount(n, static_cast<int>(s.mask.size()));
    }
    return 0;
}

int FamilyBufferCount(const CurvePoint* in, int n, Family family,
                      const SchemeParameters& s) noexcept {
    const int count = FamilyRefinedCount(in, n, family, s);
    if (family == Family::LaneRiesenfeld && n >= 2 && count < 2 * n - 2)
        return 2 * n - 2;
    return count;
}

int RefineFamily(const CurvePoint* in, int n, Family family, const SchemeParameters& s,
                 CurvePoint* out) noexcept {
    if (n == 0)
        return 0;
    const bool closed = IsClosedPolygon(in, n);
    if (KeepsAsPart(family, s, in, n)) {
        const int count =
            s.degree == 2 ? RefineSp3(in, n, closed, out) : RefineSp4(in, n, closed, out);
        return closed ? CloseRefined(out, count, in[0]) : count;
    }
    int count = 0;
    switch (family) {
    case Family::FourPoint:
        if (!closed)
            return 0;
        count = RefineFourPoint(in, n, s.w, out);
        break;
    case Family::LaneRiesenfeld:
        count = RefineLaneRiesenfeld(in, n, closed, s.degree, out);
        break;
    case Family::Mask:
        count = RefineMask(in, n, closed, s.mask, out);
        break;
    }
    return closed ? CloseRefined(out, count, Unflagged(in[0])) : count;
}

namespace {

// The Lane-Riesenfeld window: the sub-polygon in[s .. e] refined as an open
// polygon gives records [2s, ...] of the whole result (every record of
// every pass reads its neighbours to the right only), without reading
// across the closing of a closed polygon while e < n.
constexpr int kWindowInputs = 8192;

void LaneRiesenfeldSpan(int degree, int lo, int hi, int& s, int& e) noexcept {
    s = lo / 2;
    e = (hi + 1) / 2 + degree + 1;
}

} // namespace

int FamilyWindowScratch() noexcept {
    return 2 * kWindowInputs + 2;
}

bool FamilyWindow(const CurvePoint* in, int n, Family family, const SchemeParameters& s, int a,
                  int b, int& lo, int& hi) noexcept {
    if (a < 0 || b > n || a >= b)
        return false;
    const bool closed = IsClosedPolygon(in, n);
    switch (family) {
    case Family::FourPoint: {
        // Record 2i is in[i], record 2i+1 reads in[i-1 .. i+2].
        const int m = n - 1;
        if (!closed || a < 2 || b + 1 > m - 1)
            return false;
        lo = 2 * (a - 2) + 1;
        hi = 2 * b + 2;
        return true;
    }
    case Family::LaneRiesenfeld: {
        const int d = s.degree;
        lo = 2 * a - d - 2;
        hi = 2 * b + 1;
        if (lo < 0)
            return false;
        int first = 0;
        int last = 0;
        LaneRiesenfeldSpan(d, lo, hi, first, last);
        if (last > n - 1 || last - first + 1 > kWindowInputs)
            return false;
        (void)closed;
        return true;
    }
    case Family::Mask:
        return false;
    }
    return false;
}

void RewriteFamilyWindow(const CurvePoint* in, int n, Family family, const SchemeParameters& s,
                         int lo, int hi, CurvePoint* out, CurvePoint* scratch) noexcept {
    if (family == Family::FourPoint) {
        const int m = n - 1;
        for (int r = lo; r < hi; ++r) {
            const int i = r / 2;
            if (r % 2 == 0)
                out[r] = Unflagged(in[i]);
            else
                out[r] =
                    FourPointW(in[(i + m - 1) % m], in[i], in[(i + 1) % m], in[(i + 2) % m], s.w);
        }
        return;
    }
    int first = 0;
    int last = 0;
    LaneRiesenfeldSpan(s.degree, lo, hi, first, last);
    const int count = RefineLaneRiesenfeld(in + first, last - first + 1, false, s.degree, scratch);
    for (int r = lo; r < hi && r - 2 * first < count; ++r)
        out[r] = scratch[r - 2 * first];
}

int UnrefineFamily(const CurvePoint* in, int n, Family family, const SchemeParameters& s,
                   CurvePoint* out) noexcept {
    if (family == Family::FourPoint)
        return UnrefineButterfly(in, n, IsClosedPolygon(in, n), out);
    if (family == Family::LaneRiesenfeld && s.degree == 2)
        return UnrefineSp3(in, n, IsClosedPolygon(in, n), out);
    if (family == Family::LaneRiesenfeld && s.degree == 3)
        return UnrefineSp4(in, n, IsClosedPolygon(in, n), out);
    return -1;
}

SchemeMask MaskOf(Family family, const SchemeParameters& s) {
    switch (family) {
    case Family::FourPoint:
        return {{-s.w, 0, 0.5 + s.w, 1, 0.5 + s.w, 0, -s.w}, -3};
    case Family::LaneRiesenfeld: {
        // (1 + z)^(d+1) / 2^d
        std::vector<double> a{1};
        for (int k = 0; k <= s.degree; ++k) {
            std::vector<double> next(a.size() + 1, 0);
            for (std::size_t i = 0; i < a.size(); ++i) {
                next[i] += a[i] / 2;
                next[i + 1] += a[i] / 2;
            }
            a = next;
        }
        for (double& c : a)
            c *= 2;
        return {a, 0};
    }
    case Family::Mask:
        return {s.mask, 0};
    }
    return {};
}
