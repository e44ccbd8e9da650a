// Reverse refinement: "sp3 Reverse", "sp4 Reverse" and "Butterfly Reverse"
// coarsen the polygon back to the one the forward scheme would have refined.
//
// Each scheme makes one pass over the polygon that does three things at once:
// it copies every record, flag cleared, to m_prevPoints (the backup of the
// polygon with its static flags cleared), reads the fine points, and writes
// the coarse points in place at the front of m_points, each behind every fine
// point still to be read. The state afterwards is that of clearing the flags,
// backing up, computing into the scratch array and copying back, without the
// three extra passes.
//
// Polygons the formulas do not cover get these results, none of which reads
// outside the polygon:
//   "sp3 Reverse", fewer than 2 points: the polygon stays as it is;
//   "sp4 Reverse", closed with fewer than 3 points, or open with 3 or 4: the
//     polygon stays as it is; open with an even count of 6 or more: the last
//     point is ignored, as the odd count one less is coarsened;
//   "Butterfly Reverse", an even count: the points at the even positions stay,
//     n/2 of them.
// In every case the static flags are cleared, the backup is taken and the
// step is logged with the resulting count.
#include "editor/CQuorvView.h"
#include "editor/LogView.h"
#include "editor/PagePrefault.h"
#include "refine/RefineChecks.h"

namespace {

constexpr const char* kReverseFirstLine[] = {"--->sp3 Reverse\r\n", "--->sp4 Reverse\r\n",
                                             "--->Butterfly Reverse\r\n"};

// Copies p to d with the flag cleared, field by field: a record copied whole
// and then changed would be assembled in memory and stall the loads after it.
inline void PutCleared(CurvePoint& d, const CurvePoint& p) {
    d.x = p.x;
    d.y = p.y;
    d.bStatic = false;
}

// 1.5*a - 0.5*b: the end of a cut edge that lies on a's side.
inline CurvePoint Uncut(const CurvePoint& a, const CurvePoint& b) {
    return {1.5 * a.x - 0.5 * b.x, 1.5 * a.y - 0.5 * b.y, false};
}

// 0.5*m0 - 2*v + 2.5*m1: the coarse point behind a midpoint, a vertex point
// and the next midpoint.
inline CurvePoint Unaverage(const CurvePoint& m0, const CurvePoint& v, const CurvePoint& m1) {
    return {0.5 * m0.x - 2 * v.x + 2.5 * m1.x, 0.5 * m0.y - 2 * v.y + 2.5 * m1.y, false};
}

// 2*a - b: b reflected in a.
inline CurvePoint Reflect(const CurvePoint& a, const CurvePoint& b) {
    return {2 * a.x - b.x, 2 * a.y - b.y, false};
}

// Backs up records [from, to) with their flags cleared.
inline void BackUpCleared(const CurvePoint* __restrict p, CurvePoint* __restrict prev, int from,
                          int to) {
    for (int i = from; i < to; ++i)
        PutCleared(prev[i], p[i]);
}

// The polygon stays as it is, flags cleared.
int Keep(CurvePoint* __restrict p, CurvePoint* __restrict prev, int n) {
    for (int i = 0; i < n; ++i) {
        p[i].bStatic = false;
        prev[i] = p[i];
    }
    return n;
}

// Pairs (P[2d], P[2d+1]) give W[d]; the last pair, read the other way round,
// gives one point more. With an odd count the last point is not used.
int UnrefineSp3(CurvePoint* __restrict p, CurvePoint* __restrict prev, int n) {
    if (n < 2)
        return Keep(p, prev, n);
    const int h = n / 2;
    const CurvePoint last = Uncut(p[2 * h - 1], p[2 * h - 2]); // before position 2h-2 is reused
    for (int d = 0; d < h; ++d) {
        const CurvePoint a = p[2 * d];
        const CurvePoint b = p[2 * d + 1];
        PutCleared(prev[2 * d], a);
        PutCleared(prev[2 * d + 1], b);
        p[d] = Uncut(a, b);
    }
    BackUpCleared(p, prev, 2 * h, n);
    p[h] = last;
    return h + 1;
}

// Each point at an even position 2d, with the two before it, gives W[d], the
// coarse point d+1. The ends: on a closed polygon W[0] comes from the two
// points cyclically before P[0] and is placed second, and the result is closed
// by W[h-1] at both ends; on an open polygon the first two and the last coarse
// points are found by reflecting in the end midpoints.
int UnrefineSp4(CurvePoint* __restrict p, CurvePoint* __restrict prev, int n, bool closed) {
    const int used = closed ? n : (n % 2 == 0 ? n - 1 : n); // points the formulas read
    if (closed ? n < 3 : used < 5)
        return Keep(p, prev, n);
    const int h = used / 2;
    // Everything that reads the front or the back of the polygon comes first:
    // the loop below overwrites positions 2 .. h.
    const CurvePoint wLast = h >= 2 ? Unaverage(p[2 * h - 4], p[2 * h - 3], p[2 * h - 2])
                                    : Unaverage(p[n - 3], p[n - 2], p[0]);
    CurvePoint front0, front1, back;
    if (closed) {
        front0 = wLast;
        front1 = Unaverage(p[n - 3], p[n - 2], p[0]);
    } else {
        back = Reflect(p[2 * h], wLast);
        front1 = Reflect(p[2], Unaverage(p[0], p[1], p[2]));
        front0 = Reflect(p[0], front1);
    }
    // W[d] for d = 1 .. h-1 goes to position d+1. P[2d-2] is carried over
    // from the last round: by then its position may hold a coarse point.
    CurvePoint m0 = p[0];
    PutCleared(prev[0], m0);
    for (int d = 1; d < h; ++d) {
        const CurvePoint v = p[2 * d - 1];
        const CurvePoint m1 = p[2 * d];
        PutCleared(prev[2 * d - 1], v);
        PutCleared(prev[2 * d], m1);
        p[d + 1] = Unaverage(m0, v, m1);
        m0 = m1;
    }
    BackUpCleared(p, prev, 2 * h - 1, n); // positions past the loop's writes (h >= 1)
    p[0] = front0;
    p[1] = front1;
    if (closed)
        return h + 1; // position h already holds W[h-1]
    p[h + 1] = back;
    return h + 2;
}

// The points at the even positions stay, moved down in place.
int UnrefineButterfly(CurvePoint* __restrict p, CurvePoint* __restrict prev, int n) {
    const int kept = (n + 1) / 2;
    for (int d = 0; d < n / 2; ++d) {
        PutCleared(prev[2 * d], p[2 * d]);
        PutCleared(prev[2 * d + 1], p[2 * d + 1]);
        PutCleared(p[d], p[2 * d]);
    }
    if (n % 2 == 1) {
        PutCleared(prev[n - 1], p[n - 1]);
        PutCleared(p[kept - 1], p[n - 1]);
    }
    return kept;
}

} // namespace

void CQuorvView::Unrefine(int scheme) {
    if (scheme != SCHEME_SP3 && scheme != SCHEME_SP4 && scheme != SCHEME_BUTTERFLY)
        return;
    const int n = m_nPoints;
    const bool closed = IsClosed(); // the flags take no part in it
    CurvePoint* p = m_points.get();
    CurvePoint* prev = m_prevPoints.get();
    // The backup may lie on pages never written before.
    PagePrefault prefault({prev, sizeof(CurvePoint) * n});
    int count = 0;
    switch (scheme) {
    case SCHEME_SP3:
        count = UnrefineSp3(p, prev, n);
        break;
    case SCHEME_SP4:
        count = UnrefineSp4(p, prev, n, closed);
        break;
    case SCHEME_BUTTERFLY:
        count = UnrefineButterfly(p, prev, n);
        break;
    }
    prefault.Wait();
    if (n > 0) // as the backup does: an empty polygon leaves the previous one alone
        m_nPrevPoints = n;
    m_nPoints = count;
    if (CLogView* log = GetLogView())
        log->AddToLog(RefineLogEntry(kReverseFirstLine[scheme], count, closed));
    Repaint();
}
