// SPDX-License-Identifier: MIT
// Reverse refinement as the toolbar runs it: "sp3 Reverse", "sp4 Reverse"
// and "Butterfly Reverse" coarsen the polygon back to the one the forward
// scheme would have refined, with the backup, the log entry and the repaint.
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
#include "refine/RefineChecks.h"
#include "refine/Schemes.h"

namespace {

constexpr const char* kReverseFirstLine[] = {"--->sp3 Reverse\r\n", "--->sp4 Reverse\r\n",
                                             "--->Butterfly Reverse\r\n"};

// ClearStaticFlags and BackupPoints in one pass: the backup receives the
// polygon with its flags cleared. The polygon's own flags are left alone: its
// records become scratch when the step's result takes their place.
void BackUpUnflagged(CQuorvView& view) {
    const int n = view.m_nPoints;
    if (n <= 0)
        return;
    const CurvePoint* p = view.m_points.get();
    CurvePoint* prev = view.m_prevPoints.get();
    for (int i = 0; i < n; ++i)
        prev[i] = Unflagged(p[i]);
    view.m_nPrevPoints = n;
}

} // namespace

// As in Refine, the coarse points are built in m_work, which then changes
// places with m_points.
void CQuorvView::Unrefine(int scheme) {
    if (scheme != SCHEME_SP3 && scheme != SCHEME_SP4 && scheme != SCHEME_BUTTERFLY)
        return;
    BackUpUnflagged(*this);
    const int n = m_nPoints;
    const bool closed = IsClosed();
    m_nPoints = UnrefineRule(m_points.get(), n, scheme, m_work.get());
    m_points.swap(m_work);
    if (CLogView* log = GetLogView())
        log->AddToLog(RefineLogEntry(kReverseFirstLine[scheme], m_nPoints, closed));
    Repaint();
}
