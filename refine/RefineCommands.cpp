// SPDX-License-Identifier: MIT
// The refinement commands of the toolbar, two for each scheme of the table.
#include "editor/CQuorvView.h"
#include "editor/Commands.h"
#include "refine/RefineChecks.h"
#include "refine/SchemeTable.h"

namespace {

// A scheme that keeps no point in place has its flags cleared first, also
// when the step is then refused; the two are one step of the history. A
// refused step draws nothing, so the canvas is repainted here, or it would go
// on showing those points as static.
void RunForward(CQuorvView& view, const SchemeRow& row) {
    if (row.statics == StaticPoints::Kept) {
        view.Refine(row.scheme);
        return;
    }
    view.Edits().BeginStep(row.name);
    view.ClearStaticFlags();
    const bool refused = CheckRefine(view, row.scheme) != RefineRefusal::None;
    view.Refine(row.scheme);
    if (refused)
        view.Repaint();
    view.Edits().EndStep();
}

} // namespace

bool CQuorvView::OnSchemeCommand(int id) {
    bool reverse = false;
    const SchemeRow* row = FindSchemeCommand(id, reverse);
    if (row == nullptr)
        return false;
    if (reverse)
        Unrefine(row->scheme);
    else
        RunForward(*this, *row);
    return true;
}

void CQuorvView::OnSchemeSp3() {
    OnSchemeCommand(ID_SCHEME_SP3);
}

void CQuorvView::OnSchemeSp4() {
    OnSchemeCommand(ID_SCHEME_SP4);
}

void CQuorvView::OnSchemeButterfly() {
    OnSchemeCommand(ID_SCHEME_BUTTERFLY);
}

void CQuorvView::OnSchemeSp3Reverse() {
    OnSchemeCommand(ID_SCHEME_SP3_REVERSE);
}

void CQuorvView::OnSchemeSp4Reverse() {
    OnSchemeCommand(ID_SCHEME_SP4_REVERSE);
}

void CQuorvView::OnSchemeButterflyReverse() {
    OnSchemeCommand(ID_SCHEME_BUTTERFLY_REVERSE);
}
