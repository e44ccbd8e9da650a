// SPDX-License-Identifier: MIT
// Forward refinement as the toolbar runs it: "sp3", "sp4" and "Butterfly" on
// the current polygon, with the backup, the repaint and the log entry.
#include "editor/CQuorvView.h"
#include "editor/LogView.h"
#include "refine/RefineChecks.h"
#include "refine/Schemes.h"

namespace {

constexpr const char* kForwardFirstLine[] = {"--->sp3\r\n", "--->sp4\r\n", "--->Butterfly\r\n"};

} // namespace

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
    std::string entry = firstLine;
    entry += "\tnew total points = ";
    entry += std::to_string(count);
    entry += "\r\n";
    entry += closed ? "\tpolygon is closed" : "\tpolygon is open";
    return entry;
}

// The result is built in m_work, which then changes places with m_points
// (both have the same capacity): it ends up where copying it back would put
// it, without the copy.
void CQuorvView::Refine(int scheme) {
    if (scheme != SCHEME_SP3 && scheme != SCHEME_SP4 && scheme != SCHEME_BUTTERFLY)
        return;
    if (const RefineRefusal refusal = CheckRefine(*this, scheme); refusal != RefineRefusal::None) {
        m_host.MessageBox(RefusalMessage(refusal), MessageIcon::Error);
        return;
    }
    const int n = m_nPoints;
    const bool closed = IsClosed();
    BackupPoints();
    m_nPoints = RefineRule(m_points.get(), n, scheme, m_work.get());
    m_points.swap(m_work);
    Repaint();
    if (CLogView* log = GetLogView())
        log->AddToLog(RefineLogEntry(kForwardFirstLine[scheme], m_nPoints, closed));
}
