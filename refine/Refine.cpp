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
// backs up and refines in place in one more pass. An "sp4" step takes the
// backup while it writes the result, each input record copied just before
// the result overwrites it.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__) && !defined(QUORV_PORTABLE_REFINE)
#include <emmintrin.h>
#endif

#include "editor/CQuorvView.h"
#include "editor/LogView.h"
#include "editor/PagePrefault.h"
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

// The coordinates of a point as one value, x first, so that a record is read
// with one load and the arithmetic is done on both coordinates at once (the
// same double operations, lane by lane). Two consecutive records are written
// with three 16-byte stores instead of a coordinate store and a flag store
// each: with the data in the cache, the number of stores is what limits the
// hot loops.
#if defined(__SSE2__) && !defined(QUORV_PORTABLE_REFINE)
using Xy = __m128d;
inline Xy LoadXy(const CurvePoint& p) {
    return _mm_loadu_pd(&p.x);
}
inline Xy Add(Xy a, Xy b) {
    return _mm_add_pd(a, b);
}
inline Xy Sub(Xy a, Xy b) {
    return _mm_sub_pd(a, b);
}
inline Xy Scale(double w, Xy a) {
    return _mm_mul_pd(_mm_set1_pd(w), a);
}
// Records d[0] = (p0, f0) and d[1] = (p1, f1); the flags' padding is zeroed.
inline void StorePair(CurvePoint* d, Xy p0, bool f0, Xy p1, bool f1) {
    const Xy w0 = _mm_castsi128_pd(_mm_cvtsi32_si128(f0));
    const Xy w1 = _mm_castsi128_pd(_mm_cvtsi32_si128(f1));
    auto* b = reinterpret_cast<double*>(d);
    _mm_storeu_pd(b, p0);
    _mm_storeu_pd(b + 2, _mm_unpacklo_pd(w0, p1));   // flag 0, x 1
    _mm_storeu_pd(b + 4, _mm_shuffle_pd(p1, w1, 1)); // y 1, flag 1
}
#else
struct Xy {
    double x, y;
};
inline Xy LoadXy(const CurvePoint& p) {
    return {p.x, p.y};
}
inline Xy Add(Xy a, Xy b) {
    return {a.x + b.x, a.y + b.y};
}
inline Xy Sub(Xy a, Xy b) {
    return {a.x - b.x, a.y - b.y};
}
inline Xy Scale(double w, Xy a) {
    return {w * a.x, w * a.y};
}
inline void StorePair(CurvePoint* d, Xy p0, bool f0, Xy p1, bool f1) {
    d[0] = {p0.x, p0.y, f0};
    d[1] = {p1.x, p1.y, f1};
}
#endif

// The midpoint rule of Mid, on coordinate pairs.
inline Xy MidXy(Xy a, Xy b) {
    return Scale(0.5, Add(a, b));
}

// Appends the closing copy of the result's first record; a closed polygon
// whose result is still empty (one point, not static) stays that one point.
inline int Close(const CurvePoint* src, CurvePoint* dst, int count) {
    dst[count] = count == 0 ? src[0] : dst[0];
    return count + 1;
}

// Whether any of src[k0 .. k1-1] is static; stops at the first.
inline bool AnyStatic(const CurvePoint* src, int k0, int k1) {
    for (int k = k0; k < k1; ++k)
        if (src[k].bStatic)
            return true;
    return false;
}

// Hot loops work in blocks: a block without a static point takes a loop with
// no flag handling at all.
constexpr int kBlock = 256;

// "sp3": two cut points per edge, each static point copied at its corner.
int RefineSp3(const CurvePoint* __restrict src, CurvePoint* __restrict dst, int n, bool closed) {
    int o = 0;
    // Blocks with static points place each edge's cut points one record
    // further for every static corner before them, without branching on the
    // flag, and note the static corners; these then go into the gaps left
    // for them. (Writing every corner and letting the next cut point
    // overwrite it unless static costs two more stores per edge.)
    for (int k0 = 0; k0 < n - 1; k0 += kBlock) {
        const int k1 = std::min(k0 + kBlock, n - 1);
        if (!AnyStatic(src, k0, k1)) {
            CurvePoint* out = dst + o - 2 * k0;
            // Each point is weighted once; edge k pairs the weights of its ends.
            Xy qa = Scale(0.25, LoadXy(src[k0])), ta = Scale(0.75, LoadXy(src[k0]));
            for (int k = k0; k < k1; ++k) {
                const Xy b = LoadXy(src[k + 1]);
                const Xy qb = Scale(0.25, b), tb = Scale(0.75, b);
                StorePair(out + 2 * k, Add(ta, qb), false, Add(qa, tb), false);
                qa = qb;
                ta = tb;
            }
            o += 2 * (k1 - k0);
        } else {
            const int o0 = o;
            Xy qa = Scale(0.25, LoadXy(src[k0])), ta = Scale(0.75, LoadXy(src[k0]));
            int corner[kBlock]; // the static corners, in order
            int statics = 0;
            for (int k = k0; k < k1; ++k) {
                const Xy b = LoadXy(src[k + 1]);
                const Xy qb = Scale(0.25, b), tb = Scale(0.75, b);
                const int s = src[k].bStatic;
                corner[statics] = k;
                statics += s;
                o += s;
                StorePair(dst + o, Add(ta, qb), false, Add(qa, tb), false);
                o += 2;
                qa = qb;
                ta = tb;
            }
            for (int i = 0; i < statics; ++i) {
                const int k = corner[i];
                dst[o0 + 2 * (k - k0) + i] = src[k];
            }
        }
    }
    // The last corner has no edge of its own; the result may end exactly at
    // the capacity.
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

// Record d becomes the static point p, its padding zeroed as a computed
// record's is.
inline void StoreStatic(CurvePoint* d, const CurvePoint& p) {
    static constexpr unsigned char kFlagWord[sizeof(CurvePoint) - offsetof(CurvePoint, bStatic)] = {
        1};
    d->x = p.x;
    d->y = p.y;
    std::memcpy(reinterpret_cast<unsigned char*>(d) + offsetof(CurvePoint, bStatic), kFlagWord,
                sizeof kFlagWord);
}

// "sp4": the cut points of "sp3", averaged in pairs into edge midpoints and
// vertex points. A static point replaces its vertex point; a static first
// point goes in front.
//
// The result is written over the input in cur, and the input is backed up
// to prev on the way, in the same pass: record i of cur is copied to prev
// just before the result reaches it, and the formulas read prev only, never
// further than the copy has come. The lines the result overwrites are then
// already in the cache, brought there by the copy.
int RefineSp4(CurvePoint* __restrict cur, CurvePoint* __restrict prev, int n, bool closed) {
    if (n == 0)
        return 0;
    const CurvePoint* const src = prev;
    CurvePoint* const dst = cur;
    // The first records (all that the first edges read), then record by
    // record ahead of the result.
    int backedUp = std::min(n, 6);
    std::memcpy(prev, cur, sizeof(CurvePoint) * static_cast<std::size_t>(backedUp));
    int o = src[0].bStatic ? 1 : 0;
    dst[0] = src[0]; // kept only when static
    if (n >= 2) {
        CurvePoint* u = dst + o;
        const CurvePoint first = Cut(src[0], src[1], 0.75, 0.25);
        CurvePoint w0 = first;
        if (n >= 3) {
            // Edges 0 .. n-3, each with the next edge's first cut point.
            // Edge j has the ends a = P[j], b = P[j+1] and the next corner
            // c = P[j+2]; each point is weighted by 0.25 and 0.75 once.
            Xy qa = Scale(0.25, LoadXy(src[0])), qb = Scale(0.25, LoadXy(src[1]));
            Xy tb = Scale(0.75, LoadXy(src[1]));
            Xy c0 = LoadXy(first);
            // Edge j writes the records o+2j and o+2j+1 of cur: while both
            // are input records, it backs them up first. Edge j reads record
            // j+2, backed up by then (edge 0 .. 2 by the first copy).
            const int copyEdges = std::min(std::max(0, (n - o) / 2), n - 2);
            const auto edges = [&](auto copy, int j0, int j1) {
                // Each corner's flag goes into a mask; a static corner then
                // replaces its vertex point.
                std::uint64_t statics = 0;
                for (int j = j0; j < j1; ++j) {
                    if constexpr (decltype(copy)::value)
                        std::memcpy(prev + o + 2 * j, u + 2 * j, 2 * sizeof(CurvePoint));
                    const Xy c = LoadXy(src[j + 2]);
                    const Xy qc = Scale(0.25, c), tc = Scale(0.75, c);
                    const Xy c1 = Add(qa, tb);   // W[2j+1]
                    const Xy next = Add(tb, qc); // W[2j+2]
                    StorePair(u + 2 * j, MidXy(c0, c1), false, MidXy(c1, next), false);
                    statics |= std::uint64_t{src[j + 1].bStatic} << (j - j0);
                    qa = qb;
                    qb = qc;
                    tb = tc;
                    c0 = next;
                }
                for (; statics != 0; statics &= statics - 1) {
                    const int k = j0 + 1 + std::countr_zero(statics);
                    StoreStatic(u + 2 * k - 1, src[k]);
                }
            };
            int j0 = 0;
            for (; j0 < copyEdges; j0 += 64)
                edges(std::true_type{}, j0, std::min(j0 + 64, copyEdges));
            j0 = copyEdges;
            backedUp = std::max(backedUp, o + 2 * copyEdges);
            // At most one input record is left behind the last pair copied.
            if (backedUp < n) {
                std::memcpy(prev + backedUp, cur + backedUp,
                            sizeof(CurvePoint) * static_cast<std::size_t>(n - backedUp));
                backedUp = n;
            }
            for (; j0 < n - 2; j0 += 64)
                edges(std::false_type{}, j0, std::min(j0 + 64, n - 2));
            w0 = Cut(src[n - 2], src[n - 1], 0.75, 0.25);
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
        // ((0.5625 P[i+1] - 0.0625 P[i+2]) - 0.0625 P[i-1]) + 0.5625 P[i]
        const Xy p = LoadXy(src[i]);
        const Xy q = Sub(Scale(0.5625, LoadXy(src[ip1])), Scale(0.0625, LoadXy(src[ip2])));
        const Xy r = Add(Sub(q, Scale(0.0625, LoadXy(src[im1]))), Scale(0.5625, p));
        StorePair(dst + 2 * i, p, src[i].bStatic, r, false);
    };
    // Near the ends the neighbours wrap: before P[0] comes P[n-2], after
    // P[n-2] come P[0] and P[1].
    const auto wrapped = [&edge, n](int i) {
        edge(i, i == 0 ? n - 2 : i - 1, i == n - 2 ? 0 : i + 1,
             i == n - 3 ? 0 : (i == n - 2 ? 1 : i + 2));
    };
    wrapped(0);
    if (n >= 5) {
        // Away from the ends each point is weighted by 0.5625 and 0.0625 once:
        // e and f hold those of P[i-1] .. P[i+2].
        Xy e0 = Scale(0.5625, LoadXy(src[1])), e1 = Scale(0.5625, LoadXy(src[2]));
        Xy fm = Scale(0.0625, LoadXy(src[0])), f0 = Scale(0.0625, LoadXy(src[1]));
        Xy f1 = Scale(0.0625, LoadXy(src[2]));
        for (int i = 1; i <= n - 4; ++i) {
            const Xy p2 = LoadXy(src[i + 2]);
            const Xy e2 = Scale(0.5625, p2), f2 = Scale(0.0625, p2);
            const Xy r = Add(Sub(Sub(e1, f2), fm), e0);
            StorePair(dst + 2 * i, LoadXy(src[i]), src[i].bStatic, r, false);
            e0 = e1;
            e1 = e2;
            fm = f0;
            f0 = f1;
            f1 = f2;
        }
    }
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
    // The backup and the second half of the result (about n more points) may
    // lie on pages never written before.
    PagePrefault prefault(
        {m_prevPoints.get(), sizeof(CurvePoint) * n},
        {m_points.get() + n, sizeof(CurvePoint) * (std::min(2 * n, kMaxPoints) - n)});
    const CurvePoint* src = m_prevPoints.get(); // the input, once backed up (n > 0)
    CurvePoint* dst = m_points.get();
    int count = 0;
    if (scheme == SCHEME_SP3 && statics >= 0) {
        // Near the limit the static points have been counted, so the length
        // of the result is known: it is built in place, and the backup is
        // taken in the same pass.
        count = RefineSp3InPlace(dst, m_prevPoints.get(), n, closed, statics);
        m_nPrevPoints = n;
    } else if (scheme == SCHEME_SP4) {
        // The backup is taken as the result is written.
        count = RefineSp4(dst, m_prevPoints.get(), n, closed);
        if (n > 0)
            m_nPrevPoints = n;
    } else {
        BackupPoints();
        switch (scheme) {
        case SCHEME_SP3:
            count = RefineSp3(src, dst, n, closed);
            break;
        case SCHEME_BUTTERFLY:
            count = RefineButterfly(src, dst, n);
            break;
        }
    }
    prefault.Wait();
    m_nPoints = count;
    Repaint();
    if (CLogView* log = GetLogView())
        log->AddToLog(RefineLogEntry(kForwardFirstLine[scheme], count, closed));
}
