// SPDX-License-Identifier: MIT
// The preview and the comb in a retained frame: a copy of what the last frame
// drew of them, the pixels the next frame changes, and the redraw of their
// lines inside a damaged box.
//
// Both are drawn as independent one-pixel GL_LINES in one colour each, so a
// line's pixels depend on its two end points alone and any subset of them
// draws the same pixels wherever it is drawn. Lines whose end points are the
// same bits in both frames are the same lines; every other line, old and
// new, is damage, with the same conservative boxes as the polygon's units.
#pragma once

#include <vector>

#include "render/PartialRedraw.h"
#include "render/Preview.h"

class SideViewHistory {
  public:
    // Adds to `damage` the pixel boxes, on a width x height canvas, of the
    // preview's segments and the comb's lines that differ between the kept
    // frame and `now`, as they were and as they are. False when the frame
    // must be painted whole instead: nothing is kept, or the comb's scale
    // changed (every tooth moves).
    bool AddDamage(const SideViewFrame& now, int width, int height, PixelBox& damage);

    // Keeps `now` as what the frame shows. After AddDamage with the same
    // `now`, only the elements that differ are copied.
    void Keep(const SideViewFrame& now);

  private:
    // Elements 0 .. prefix-1 are the same in both frames, and so are the
    // last `suffix` of each (the same elements, moved when the count changed).
    struct Span {
        int prefix = 0;
        int suffix = 0;
    };

    bool m_kept = false;
    std::vector<CurvePoint> m_points;
    std::vector<CombTooth> m_teeth;
    bool m_combClosed = false;
    double m_combScale = 0.0;
    bool m_compared = false; // the spans hold AddDamage's comparison with the coming frame
    Span m_pointSpan;
    Span m_toothSpan;
};

// The units of the preview and of the comb (render/SceneList.h) whose lines
// may reach `box`, increasing; the others are passed over with comparisons.
void ListSideViewsWithin(const SideViewFrame& views, const PixelBox& box,
                         std::vector<int>& previewUnits, std::vector<int>& combUnits);
