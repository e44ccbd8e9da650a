// SPDX-License-Identifier: MIT
// The six refinement commands of the toolbar.
#include "editor/CQuorvView.h"
#include "refine/RefineChecks.h"

void CQuorvView::OnSchemeSp3() {
    Refine(SCHEME_SP3);
}

void CQuorvView::OnSchemeSp4() {
    Refine(SCHEME_SP4);
}

// The four-point scheme keeps no point in place: the flags go first, also when
// the step is then refused. A refused step draws nothing, so the canvas is
// repainted here, or it would go on showing those points as static.
void CQuorvView::OnSchemeButterfly() {
    ClearStaticFlags();
    const bool refused = CheckRefine(*this, SCHEME_BUTTERFLY) != RefineRefusal::None;
    Refine(SCHEME_BUTTERFLY);
    if (refused)
        Repaint();
}

void CQuorvView::OnSchemeSp3Reverse() {
    Unrefine(SCHEME_SP3);
}

void CQuorvView::OnSchemeSp4Reverse() {
    Unrefine(SCHEME_SP4);
}

void CQuorvView::OnSchemeButterflyReverse() {
    Unrefine(SCHEME_BUTTERFLY);
}
