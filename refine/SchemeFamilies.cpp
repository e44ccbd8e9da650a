// SPDX-License-Identifier: MIT
// The parameterised families of refinement schemes.
#include "refine/SchemeFamilies.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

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

// Record i of an open polygon's mask step: sum_j a[i - 2j] in[j] over the
// j that MaskRange gives, j increasing.
CurvePoint MaskOpenRecord(const CurvePoint* in, const double* a, int length, int i) noexcept {
    int jlo = 0;
    int jhi = 0;
    MaskRange(i, length, jlo, jhi);
    double x = 0;
    double y = 0;
    for (int j = jlo; j <= jhi; ++j) {
        const double c = a[i - 2 * j];
        x += c * in[j].x;
        y += c * in[j].y;
    }
    return {x, y, false};
}

// Record i (0 <= i < 2m) of a closed polygon's mask step over its m distinct
// points: sum_k a[k] in[(i - k) / 2] over the k of i's parity, k increasing,
// the index taken modulo m. From i = length - 1 on no index is below 0 (and
// none reaches m), so the same indices are found without the divisions.
CurvePoint MaskClosedRecord(const CurvePoint* in, int m, const double* a, int length,
                            int i) noexcept {
    double x = 0;
    double y = 0;
    if (i >= length - 1) {
        for (int k = i % 2; k < length; k += 2) {
            const CurvePoint& p = in[(i - k) / 2];
            x += a[k] * p.x;
            y += a[k] * p.y;
        }
    } else {
        for (int k = i % 2; k < length; k += 2) {
            const CurvePoint& p = in[(((i - k) / 2) % m + m) % m];
            x += a[k] * p.x;
            y += a[k] * p.y;
        }
    }
    return {x, y, false};
}

// The first record i an open polygon's mask step writes: MaskRange's jlo is
// 0 or more from i = length - 2 on (and jhi <= n - 1 up to i = 2n - 1), so
// the step writes records i = length - 2 .. 2n - 1 at 0 .. 2n - length + 1.
int MaskOpenFirst(int length) noexcept {
    return length - 2;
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
            out[o++] = MaskOpenRecord(in, a.data(), length, i);
        }
        return o;
    }
    const int m = n - 1;
    for (int i = 0; i < 2 * m; ++i)
        out[o++] = MaskClosedRecord(in, m, a.data(), length, i);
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

bool SameMember(Family a, const SchemeParameters& s, Family b, const SchemeParameters& t) noexcept {
    return a == b && std::memcmp(&s.w, &t.w, sizeof s.w) == 0 && s.degree == t.degree &&
           s.mask == t.mask;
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

// The most records a window of a Lane-Riesenfeld level works out in its
// scratch: its corner cuts, before they are averaged.
constexpr int kWindowScratch = 2 * 8192 + 2;

// Records [lo, hi) of a Lane-Riesenfeld step of degree d >= 2 over an input
// of which they read no record across its end: its corner cuts lo ..
// hi + d - 3 (cut c of edge c / 2, CutNear at even c and CutFar at odd),
// averaged in place d - 2 times with the neighbour to the right as the
// whole step does, the last pass into out[lo, hi).
void LaneRiesenfeldRecords(const CurvePoint* in, int d, int lo, int hi, CurvePoint* out,
                           CurvePoint* scratch) noexcept {
    const int end = hi + d - 2; // past the last cut read
    CurvePoint* cut = d == 2 ? out + lo : scratch;
    int c = 0;
    int at = lo;
    if (at % 2 != 0) {
        cut[c++] = CutFar(in[at / 2], in[at / 2 + 1]);
        ++at;
    }
    for (; at + 1 < end; at += 2) {
        const CurvePoint& p0 = in[at / 2];
        const CurvePoint& p1 = in[at / 2 + 1];
        cut[c++] = CutNear(p0, p1);
        cut[c++] = CutFar(p0, p1);
    }
    if (at < end)
        cut[c++] = CutNear(in[at / 2], in[at / 2 + 1]);
    if (d == 2)
        return;
    int len = c;
    for (int pass = 2; pass < d - 1; ++pass) {
        for (int i = 0; i + 1 < len; ++i)
            scratch[i] = Average(scratch[i], scratch[i + 1]);
        --len;
    }
    CurvePoint* to = out + lo;
    for (int i = 0; i + 1 < len; ++i)
        to[i] = Average(scratch[i], scratch[i + 1]);
}

} // namespace

int FamilyWindowScratch() noexcept {
    return kWindowScratch;
}

bool FamilyWindow(const CurvePoint* in, int n, Family family, const SchemeParameters& s, int a,
                  int b, int& lo, int& hi) noexcept {
    // Changes of the first or last record may close or open the polygon.
    if (a < 1 || b > n - 1 || a >= b)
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
        // Record r reads corner cuts r .. r + d - 2 (d >= 2), so points
        // r / 2 .. (r + d - 2) / 2 + 1; of degree 1 it reads points r / 2
        // and (r + 1) / 2. Either way the records that read [a, b) are
        // [2a - d, 2b), and none reads across the end of the input (nor
        // the averages across the closing of a closed polygon) while
        // 2b <= 2n - d.
        const int d = s.degree;
        lo = 2 * a - d;
        hi = 2 * b;
        return lo >= 0 && hi <= 2 * n - d && hi <= 2 * n - 2 && hi - lo + d - 2 <= kWindowScratch;
    }
    case Family::Mask: {
        const int length = static_cast<int>(s.mask.size());
        // Record i reads points (i - length + 1) / 2 .. i / 2, rounded in:
        // those that read [a, b) are i = 2a .. 2b + length - 3.
        if (closed) {
            // None of them reads across the closing while their last
            // index stays below that of the closing copy.
            lo = 2 * a;
            hi = 2 * b + length - 2;
            return hi <= 2 * (n - 1);
        }
        const int first = MaskOpenFirst(length);
        lo = std::max(2 * a - first, 0);
        hi = 2 * b + length - 2 - first;
        return hi <= 2 * n - length + 2;
    }
    }
    return false;
}

void RewriteFamilyWindow(const CurvePoint* in, int n, Family family, const SchemeParameters& s,
                         int lo, int hi, CurvePoint* out, CurvePoint* scratch) noexcept {
    switch (family) {
    case Family::FourPoint: {
        // Unit i is in[i] unflagged at 2i and the rule of edge i at 2i + 1.
        // The window reads across the closing only at its ends: the indices
        // RefineFourPoint takes modulo m, without the divisions.
        const int m = n - 1;
        const auto edge = [in, m, w = s.w](int i) {
            const int before = i == 0 ? m - 1 : i - 1;
            const int next = i + 1 >= m ? i + 1 - m : i + 1;
            const int after = i + 2 >= m ? i + 2 - m : i + 2;
            return FourPointW(in[before], in[i], in[next], in[after], w);
        };
        int r = lo;
        if (r < hi && r % 2 != 0) {
            out[r] = edge(r / 2);
            ++r;
        }
        for (; r + 1 < hi; r += 2) {
            out[r] = Unflagged(in[r / 2]);
            out[r + 1] = edge(r / 2);
        }
        if (r < hi)
            out[r] = Unflagged(in[r / 2]);
        return;
    }
    case Family::LaneRiesenfeld:
        if (s.degree == 1) {
            for (int r = lo; r < hi; ++r)
                out[r] = r % 2 == 0 ? Unflagged(in[r / 2]) : Average(in[r / 2], in[r / 2 + 1]);
            return;
        }
        LaneRiesenfeldRecords(in, s.degree, lo, hi, out, scratch);
        return;
    case Family::Mask: {
        const int length = static_cast<int>(s.mask.size());
        if (IsClosedPolygon(in, n)) {
            for (int i = lo; i < hi; ++i)
                out[i] = MaskClosedRecord(in, n - 1, s.mask.data(), length, i);
            return;
        }
        const int first = MaskOpenFirst(length);
        for (int o = lo; o < hi; ++o)
            out[o] = MaskOpenRecord(in, s.mask.data(), length, o + first);
        return;
    }
    }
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
