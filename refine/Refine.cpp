// SPDX-License-Identifier: MIT
// Forward refinement as the toolbar runs it: a scheme of the table on the
// current polygon, with the backup, the repaint and the log entry.
#include "editor/CQuorvView.h"
#include "editor/LogView.h"
#include "refine/RefineChecks.h"
#include "refine/SchemeTable.h"
#include "refine/Schemes.h"

RefineRefusal CheckRefine(const CQuorvView& view, int scheme) {
    return CheckRefinePolygon(view.m_points.get(), view.m_nPoints, scheme);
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
void CQuorvView::Refine(int scheme) {
    const SchemeRow* row = FindScheme(scheme);
    if (row == nullptr)
        return;
    if (const RefineRefusal refusal = CheckRefine(*this, scheme); refusal != RefineRefusal::None) {
        m_host.MessageBox(RefusalMessage(refusal), MessageIcon::Error);
        return;
    }
    const bool closed = IsClosed();
    m_edits.Refinement(row->name, &RefineRule, scheme, false);
    Repaint();
    if (CLogView* log = GetLogView())
        log->AddToLog(RefineLogEntry(row->forwardLog, m_nPoints, closed));
}
