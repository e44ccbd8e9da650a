// SPDX-License-Identifier: MIT
// The previews the drag benchmarks compare: "sp4" from the toolbar beside
// members of each scheme family, chosen by a row number.
#pragma once

#include "refine/SchemeFamilies.h"
#include "refine/SchemeTable.h"
#include "render/Preview.h"

namespace bench {

// lr degree 3 is "sp4"'s own arithmetic; lr degree 5 reads two more
// neighbours on each side; the mask is the dual four-point scheme's
// (eight coefficients, a support wider than "sp4"'s).
enum PreviewMember : int { Sp4 = 0, Lr3 = 1, FourPoint = 2, Lr5 = 3, DualFourPoint = 4 };
inline constexpr int kPreviewMembers = 5;

inline void ShowPreviewMember(CQuorvView& view, SideViewState& sides, int member,
                              int levels = kDefaultPreviewLevels) {
    SchemeParameters p;
    switch (member) {
    case Sp4:
        SetPreview(view, sides, SCHEME_SP4, levels);
        return;
    case Lr3:
        p.degree = 3;
        SetFamilyPreview(view, sides, Family::LaneRiesenfeld, p, levels);
        return;
    case FourPoint:
        p.w = 0.1;
        SetFamilyPreview(view, sides, Family::FourPoint, p, levels);
        return;
    case Lr5:
        p.degree = 5;
        SetFamilyPreview(view, sides, Family::LaneRiesenfeld, p, levels);
        return;
    default:
        p.mask = {-5.0 / 128,  -7.0 / 128, 35.0 / 128, 105.0 / 128,
                  105.0 / 128, 35.0 / 128, -7.0 / 128, -5.0 / 128};
        SetFamilyPreview(view, sides, Family::Mask, p, levels);
        return;
    }
}

} // namespace bench
