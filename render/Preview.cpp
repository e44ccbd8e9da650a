// SPDX-License-Identifier: MIT
// The refinement preview and the drawing of both views beside the polygon.
#include "render/Preview.h"

#include "refine/SchemeTable.h"

namespace {

bool IsScheme(int scheme) {
    return FindScheme(scheme) != nullptr;
}

} // namespace

PreviewResult RefinePreview(const CurvePoint* p, int n, int scheme, int levels, CurvePoint* a,
                            CurvePoint* b) noexcept {
    PreviewResult r;
    r.points = p;
    r.count = n;
    for (int level = 1; level <= levels; ++level) {
        const RefineRefusal refusal = CheckRefinePolygon(r.points, r.count, scheme);
        const bool fits =
            refusal == RefineRefusal::None && RefinedCount(r.points, r.count, scheme) <= kMaxPoints;
        if (!fits) {
            if (level == 1) {
                r.refusal = refusal == RefineRefusal::None ? RefineRefusal::Capacity : refusal;
                r.points = nullptr;
                r.count = 0;
            }
            break;
        }
        // The rule is the press itself ("Butterfly" drops the static flags
        // as its button does), so the current polygon is only read.
        CurvePoint* out = r.points == a ? b : a;
        r.count = RefineRule(r.points, r.count, scheme, out);
        r.points = out;
        r.levels = level;
    }
    return r;
}

SideViewBuffers::SideViewBuffers()
    : levelA(AllocatePointArray(kMaxPoints)), levelB(AllocatePointArray(kMaxPoints)),
      teeth(new CombTooth[kMaxPoints]) {}

void SideViewBuffersDeleter::operator()(SideViewBuffers* buffers) const noexcept {
    delete buffers;
}

SideViewBuffers& SideViews(const CQuorvView& view) {
    if (!view.m_pSideViews)
        view.m_pSideViews.reset(new SideViewBuffers);
    return *view.m_pSideViews;
}

PreviewResult ComputePreview(const CQuorvView& view) {
    if (!IsScheme(view.m_nPreviewScheme))
        return {};
    SideViewBuffers& s = SideViews(view);
    s.last = RefinePreview(view.m_points.get(), view.m_nPoints, view.m_nPreviewScheme,
                           view.m_nPreviewLevels, s.levelA.get(), s.levelB.get());
    s.lastScheme = view.m_nPreviewScheme;
    return s.last;
}

std::string PreviewStatusText(const CQuorvView& view) {
    const int scheme = view.m_nPreviewScheme;
    if (!IsScheme(scheme))
        return {};
    // Normally the paint has just computed it; otherwise it is computed now.
    const PreviewResult r = view.m_pSideViews && view.m_pSideViews->lastScheme == scheme
                                ? view.m_pSideViews->last
                                : ComputePreview(view);
    std::string text = "Preview: ";
    text += FindScheme(scheme)->name;
    switch (r.refusal) {
    case RefineRefusal::NotClosed:
        return text + " needs a closed polygon";
    case RefineRefusal::Capacity:
        return text + " would pass " + std::to_string(kMaxPoints) + " points";
    case RefineRefusal::None:
        break;
    }
    text += ", " + std::to_string(r.levels) + (r.levels == 1 ? " level, " : " levels, ");
    text += std::to_string(r.count) + (r.count == 1 ? " point" : " points");
    return text;
}

SideViewFrame ComputeSideViews(const CQuorvView& view) {
    SideViewFrame f;
    const bool preview = IsScheme(view.m_nPreviewScheme);
    if (!preview && !view.m_bShowComb)
        return f;
    // The comb follows the previewed polygon, or the current one when there
    // is no preview; a refused preview has neither.
    const CurvePoint* poly = view.m_points.get();
    int n = view.m_nPoints;
    if (preview) {
        const PreviewResult r = ComputePreview(view);
        poly = r.points;
        n = r.count;
        f.points = poly;
        f.count = n;
    }
    // The teeth buffer holds one tooth for every point a polygon may have.
    if (view.m_bShowComb && poly != nullptr && n <= kMaxPoints) {
        SideViewBuffers& buffers = SideViews(view);
        CombTooth* teeth = buffers.teeth.get();
        f.teethCount = buffers.comb.Build(poly, n, teeth, &f.combScale);
        f.teeth = teeth;
        f.combClosed = n >= 2 && IsClosedPolygon(poly, n);
    }
    return f;
}

void CQuorvView::SetPreview(int scheme, int levels) {
    if ((scheme != kPreviewNone && !IsScheme(scheme)) || levels < kMinPreviewLevels ||
        levels > kMaxPreviewLevels)
        return;
    m_nPreviewScheme = scheme;
    m_nPreviewLevels = levels;
    if (m_pSideViews)
        m_pSideViews->lastScheme = kPreviewNone; // computed again by the paint
    Repaint();
}

void CQuorvView::SetComb(bool show) {
    m_bShowComb = show;
    Repaint();
}
