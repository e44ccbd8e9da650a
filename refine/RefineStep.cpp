// SPDX-License-Identifier: MIT
// Forward and reverse refinement as the toolbar runs them.
//
// Polygons the reverse formulas do not cover get these results, none of
// which reads outside the polygon:
//   "sp3 Reverse", fewer than 2 points: the polygon stays as it is;
//   "sp4 Reverse", closed with fewer than 3 points, or open with 3 or 4: the
//     polygon stays as it is; open with an even count of 6 or more: the last
//     point is ignored, as the odd count one less is coarsened;
//   "Butterfly Reverse", an even count: the points at the even positions stay,
//     n/2 of them.
// In every case the static flags are cleared, the backup is taken and the
// step is logged with the resulting count.
#include "refine/RefineStep.h"

#include "editor/CQuorvView.h"
#include "editor/LogView.h"
#include "refine/RefineChecks.h"
#include "refine/SchemeTable.h"
#include "refine/Schemes.h"

RefineRefusal CheckRefine(const Workspace& ws, int scheme) {
    return CheckRefinePolygon(ws.m_points.get(), ws.m_nPoints, scheme);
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
    return StepLogEntry(firstLine, count, closed);
}

// The backup, the rule and the new polygon are one change of the workspace
// (WorkspaceEdits::Refinement), recorded as one step; a refused step changes
// nothing and records nothing.
void Refine(CQuorvView& view, CLogView* log, int scheme) {
    const SchemeRow* row = FindScheme(scheme);
    if (row == nullptr)
        return;
    Workspace& ws = view.Model();
    if (const RefineRefusal refusal = CheckRefine(ws, scheme); refusal != RefineRefusal::None) {
        view.Host().MessageBox(RefusalMessage(refusal), MessageIcon::Error);
        return;
    }
    const bool closed = ws.IsClosed();
    ws.Edits().Refinement(row->name, &RefineRule, scheme, false);
    view.Repaint();
    if (log)
        log->AddToLog(RefineLogEntry(row->forwardLog, ws.m_nPoints, closed));
}

// ClearStaticFlags and BackupPoints are one pass of the step: the backup
// receives the polygon with its flags cleared, and the polygon's own records
// become scratch when the result takes their place (the step keeps the flags
// for its undo).
void Unrefine(CQuorvView& view, CLogView* log, int scheme) {
    const SchemeRow* row = FindScheme(scheme);
    if (row == nullptr)
        return;
    Workspace& ws = view.Model();
    const bool closed = ws.IsClosed();
    ws.Edits().Refinement(row->reverseName, &UnrefineRule, scheme, true);
    if (log)
        log->AddToLog(RefineLogEntry(row->reverseLog, ws.m_nPoints, closed));
    view.Repaint();
}

// A refused step draws nothing, so the canvas is repainted here after a
// refusal that cleared flags, or it would go on showing those points as
// static.
void RunSchemeStep(CQuorvView& view, CLogView* log, int scheme, bool reverse) {
    const SchemeRow* row = FindScheme(scheme);
    if (row == nullptr)
        return;
    if (reverse) {
        Unrefine(view, log, scheme);
        return;
    }
    if (row->statics == StaticPoints::Kept) {
        Refine(view, log, scheme);
        return;
    }
    Workspace& ws = view.Model();
    ws.Edits().BeginStep(row->name);
    ws.ClearStaticFlags();
    const bool refused = CheckRefine(ws, scheme) != RefineRefusal::None;
    Refine(view, log, scheme);
    if (refused)
        view.Repaint();
    ws.Edits().EndStep();
}
