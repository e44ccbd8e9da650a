// SPDX-License-Identifier: MIT
// Reverse refinement as the toolbar runs it: a scheme's "Reverse" coarsens
// the polygon back to the one the forward scheme would have refined, with the
// backup, the log entry and the repaint.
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
#include "refine/SchemeTable.h"
#include "refine/Schemes.h"

// ClearStaticFlags and BackupPoints are one pass of the step: the backup
// receives the polygon with its flags cleared, and the polygon's own records
// become scratch when the result takes their place (the step keeps the flags
// for its undo).
void CQuorvView::Unrefine(int scheme) {
    const SchemeRow* row = FindScheme(scheme);
    if (row == nullptr)
        return;
    const bool closed = IsClosed();
    m_edits.Refinement(row->reverseName, &UnrefineRule, scheme, true);
    if (CLogView* log = GetLogView())
        log->AddToLog(RefineLogEntry(row->reverseLog, m_nPoints, closed));
    Repaint();
}
