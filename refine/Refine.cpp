// Forward refinement: "sp3" corner cutting, "sp4" corner cutting with one
// averaging pass, and the "Butterfly" four-point scheme, with static points
// held in place by the first two.
//
// A step backs the polygon up first and then computes the refined points
// straight from that backup into m_points. The result is the same, record for
// record, as building it in the scratch array and copying it back, but each
// record is written once: the step costs about the backup copy plus one write
// of the result. An "sp3" step near the capacity has to count its static
// points first; that pass brings the polygon into the cache, and the step then
// backs up and refines in place in one more pass.
#include <algorithm>
#include <bit>
#include <cstdint>

#include "editor/CQuorvView.h"
#include "editor/LogView.h"
#include "refine/RefineChecks.h"

namespace {

// A step refines at most this many points; its result then fits in m_points
// (sp3 with static points is checked separately).
constexpr int kMaxRefineInput = 500'000;

constexpr const char* kForwardFirstLine[] = {"--->sp3\r\n", "--->sp4\r\n", "--->Butterfly\r\n"};

// wa*a + wb*b, coordinate by coordinate, in that order; a computed record is
// never static.
inline CurvePoint Cut(const CurvePoint& a, const CurvePoint& b, double wa, double wb) {
    return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, false};
}

inline CurvePoint Mid(const CurvePoint& a, const CurvePoint& b) {
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5, false};
}

// p when p is static, else v; by bit masks, so that a polygon with scattered
// static points costs no mispredicted branches.
inline CurvePoint StaticOr(const CurvePoint& p, const CurvePoint& v) {
    const std::uint64_t keep = std::uint64_t{0} - static_cast<std::uint64_t>(p.bStatic);
    const auto pick = [keep](double a, double b) {
        return std::bit_cast<double>((std::bit_cast<std::uint64_t>(a) & keep) |
                                     (std::bit_cast<std::uint64_t>(b) & ~keep));
    };
    return {pick(p.x, v.x), pick(p.y, v.y), p.bStatic};
}

// The four-point rule for the new point on edge (pi, pi1), in its fixed order
// of evaluation.
inline double FourPoint(double pi, double pi1, double pi2, double pim1) {
    return ((0.5625 * pi1 - 0.0625 * pi2) - 0.0625 * pim1) + 0.5625 * pi;
}

// Appends the closing copy of the result's first record; a closed polygon
// whose result is still empty (one point, not static) stays that one point.
inline int Close(const CurvePoint* src, CurvePoint* dst, int count) {
    dst[count] = count == 0 ? src[0] : dst[0];
    return count + 1;
}

// "sp3": two cut points per edge, each static point copied at its corner.
int RefineSp3(const CurvePoint* __restrict src, CurvePoint* __restrict dst, int n, bool closed) {
    int o = 0;
    // Blocks without a static point take a plain loop the compiler can
    // vectorise; the others merge without branching on the flag: the corner
    // is written in any case and overwritten by the next cut point unless it
    // is static.
    constexpr int kBlock = 256;
    for (int k0 = 0; k0 < n - 1; k0 += kBlock) {
        const int k1 = std::min(k0 + kBlock, n - 1);
        bool anyStatic = false;
        for (int k = k0; k < k1; ++k)
            anyStatic |= src[k].bStatic;
        if (!anyStatic) {
            CurvePoint* out = dst + o - 2 * k0;
            for (int k = k0; k < k1; ++k) {
                out[2 * k] = Cut(src[k], src[k + 1], 0.75, 0.25);
                out[2 * k + 1] = Cut(src[k], src[k + 1], 0.25, 0.75);
            }
            o += 2 * (k1 - k0);
        } else {
            for (int k = k0; k < k1; ++k) {
                dst[o] = src[k];
                o += src[k].bStatic;
                dst[o] = Cut(src[k], src[k + 1], 0.75, 0.25);
                dst[o + 1] = Cut(src[k], src[k + 1], 0.25, 0.75);
                o += 2;
            }
        }
    }
    // The last corner has no outgoing cut point to overwrite a speculative
    // write, and the result may end exactly at the capacity: test it.
    if (n >= 1 && src[n - 1].bStatic)
        dst[o++] = src[n - 1];
    return closed ? Close(src, dst, o) : o;
}

// "sp3" in place, for a polygon of n >= 2 points whose s static points have
// been counted: the result is written from its end backwards, each record
// behind every input point still to be read, and each point is backed up to
// prev as it is read.
int RefineSp3InPlace(CurvePoint* p, CurvePoint* __restrict prev, int n, bool closed, int s) {
    prev[n - 1] = p[n - 1];
    const int end = 2 * n - 2 + s;
    int o = end;
    if (p[n - 1].bStatic) {
        --o;
        p[o] = p[n - 1]; // o >= n: past every point still to be read
    }
    // Corner k goes in front of its edge's cut points. It is written in any
    // case and, unless static, overwritten by the cut point of edge k-1; that
    // position lies past point k+1, or holds point 1, which it rewrites as is.
    for (int k = n - 2; k >= 1; --k) {
        const CurvePoint a = p[k];
        const CurvePoint b = p[k + 1];
        prev[k] = a;
        o -= 2;
        p[o] = Cut(a, b, 0.75, 0.25);
        p[o + 1] = Cut(a, b, 0.25, 0.75);
        p[o - 1] = a;
        o -= a.bStatic;
    }
    const CurvePoint a = p[0];
    const CurvePoint b = p[1];
    prev[0] = a;
    o -= 2;
    p[o] = Cut(a, b, 0.75, 0.25);
    p[o + 1] = Cut(a, b, 0.25, 0.75);
    // A static first point is already where it belongs: position 0, which
    // nothing above has written.
    return closed ? Close(p, p, end) : end;
}

// "sp4": the cut points of "sp3", averaged in pairs into edge midpoints and
// vertex points. A static point replaces its vertex point; a static first
// point goes in front.
int RefineSp4(const CurvePoint* __restrict src, CurvePoint* __restrict dst, int n, bool closed) {
    if (n == 0)
        return 0;
    dst[0] = src[0]; // kept only when static
    int o = src[0].bStatic ? 1 : 0;
    if (n >= 2) {
        CurvePoint* u = dst + o;
        const CurvePoint first = Cut(src[0], src[1], 0.75, 0.25);
        CurvePoint w0 = first;
        for (int j = 0; j + 2 < n; ++j) {
            const CurvePoint w1 = Cut(src[j], src[j + 1], 0.25, 0.75);
            const CurvePoint next = Cut(src[j + 1], src[j + 2], 0.75, 0.25);
            u[2 * j] = Mid(w0, w1);
            u[2 * j + 1] = StaticOr(src[j + 1], Mid(w1, next));
            w0 = next;
        }
        // The last edge: on a closed polygon its vertex point is that of the
        // closing corner, averaged with the first cut point; an open polygon
        // has no vertex point there, only its static end point if any.
        const int j = n - 2;
        const CurvePoint w1 = Cut(src[j], src[j + 1], 0.25, 0.75);
        u[2 * j] = Mid(w0, w1);
        if (closed) {
            u[2 * j + 1] = StaticOr(src[n - 1], Mid(w1, first));
            o += 2 * n - 2;
        } else {
            o += 2 * n - 3;
            if (src[n - 1].bStatic)
                dst[o++] = src[n - 1];
        }
    }
    return closed ? Close(src, dst, o) : o;
}

// "Butterfly" on a closed polygon: every old point stays, one new point per
// edge, the neighbours taken cyclically over the n-1 distinct points.
int RefineButterfly(const CurvePoint* __restrict src, CurvePoint* __restrict dst, int n) {
    if (n == 1) {
        dst[0] = src[0];
        return 1;
    }
    const auto edge = [src, dst](int i, int im1, int ip1, int ip2) {
        dst[2 * i] = src[i];
        dst[2 * i + 1] = {FourPoint(src[i].x, src[ip1].x, src[ip2].x, src[im1].x),
                          FourPoint(src[i].y, src[ip1].y, src[ip2].y, src[im1].y), false};
    };
    // Near the ends the neighbours wrap: before P[0] comes P[n-2], after
    // P[n-2] come P[0] and P[1].
    const auto wrapped = [&edge, n](int i) {
        edge(i, i == 0 ? n - 2 : i - 1, i == n - 2 ? 0 : i + 1,
             i == n - 3 ? 0 : (i == n - 2 ? 1 : i + 2));
    };
    wrapped(0);
    for (int i = 1; i <= n - 4; ++i)
        edge(i, i - 1, i + 1, i + 2);
    for (int i = std::max(1, n - 3); i <= n - 2; ++i)
        wrapped(i);
    dst[2 * n - 2] = dst[0];
    return 2 * n - 1;
}

} // namespace

namespace {

// The checks of CheckRefine; *statics receives the number of static points
// when they had to be counted, else -1.
RefineRefusal Check(const CQuorvView& view, int scheme, int* statics) {
    *statics = -1;
    const int n = view.m_nPoints;
    if (n > kMaxRefineInput)
        return RefineRefusal::Capacity;
    const bool closed = view.IsClosed();
    if (scheme == SCHEME_BUTTERFLY && !closed)
        return RefineRefusal::NotClosed;
    // "sp3" adds every static point to the 2n-2 cut points (one more for the
    // closing copy). Only near the limit can that overflow m_points; then the
    // static points are counted and such a step is refused.
    if (scheme == SCHEME_SP3 && 3 * n - 1 > kMaxPoints) {
        const CurvePoint* p = view.m_points.get();
        int s = 0;
        for (int i = 0; i < n; ++i)
            s += p[i].bStatic;
        *statics = s;
        if (2 * n - 2 + s + (closed ? 1 : 0) > kMaxPoints)
            return RefineRefusal::Capacity;
    }
    return RefineRefusal::None;
}

} // namespace

RefineRefusal CheckRefine(const CQuorvView& view, int scheme) {
    int statics = 0;
    return Check(view, scheme, &statics);
}

const char* RefusalMessage(RefineRefusal refusal) {
    switch (refusal) {
    case RefineRefusal::Capacity:
        return "Max points in array reached!!! Can't continue with algorithm...";
    case RefineRefusal::NotClosed:
        return "Butterfly works only with CLOSED polygons!!! Can't continue with algorithm...";
    case RefineRefusal::None:
        break;
    }
    return "";
}

std::string RefineLogEntry(const char* firstLine, int count, bool closed) {
    std::string entry = firstLine;
    entry += "\tnew total points = ";
    entry += std::to_string(count);
    entry += "\r\n";
    entry += closed ? "\tpolygon is closed" : "\tpolygon is open";
    return entry;
}

void CQuorvView::Refine(int scheme) {
    if (scheme != SCHEME_SP3 && scheme != SCHEME_SP4 && scheme != SCHEME_BUTTERFLY)
        return;
    int statics = -1;
    if (const RefineRefusal refusal = Check(*this, scheme, &statics);
        refusal != RefineRefusal::None) {
        m_host.MessageBox(RefusalMessage(refusal), MessageIcon::Error);
        return;
    }
    const int n = m_nPoints;
    const bool closed = IsClosed();
    const CurvePoint* src = m_prevPoints.get(); // the input, once backed up (n > 0)
    CurvePoint* dst = m_points.get();
    int count = 0;
    if (scheme == SCHEME_SP3 && statics >= 0) {
        // Near the limit the static points have been counted, so the length
        // of the result is known: it is built in place, and the backup is
        // taken in the same pass.
        count = RefineSp3InPlace(dst, m_prevPoints.get(), n, closed, statics);
        m_nPrevPoints = n;
    } else {
        BackupPoints();
        switch (scheme) {
        case SCHEME_SP3:
            count = RefineSp3(src, dst, n, closed);
            break;
        case SCHEME_SP4:
            count = RefineSp4(src, dst, n, closed);
            break;
        case SCHEME_BUTTERFLY:
            count = RefineButterfly(src, dst, n);
            break;
        }
    }
    m_nPoints = count;
    Repaint();
    if (CLogView* log = GetLogView())
        log->AddToLog(RefineLogEntry(kForwardFirstLine[scheme], count, closed));
}
