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
//
// When the new frame's computation names what it changed against the kept
// one (SideViewChanges, known, the computation right after the kept one),
// the damage, the kept copy and the tile indexes of the units follow from
// those spans alone; otherwise the two copies are compared from both ends
// and the units near a box are found by a pass over every line.
#pragma once

#include <vector>

#include "render/PartialRedraw.h"
#include "render/Preview.h"

class SideViewHistory {
  public:
    // Adds to `damage` the pixels, on a width x height canvas, of the
    // preview's segments and the comb's lines that differ between the kept
    // frame and `now`, as they were and as they are. False when the frame
    // must be painted whole instead: nothing is kept, or the comb's scale
    // changed (every tooth moves).
    bool AddDamage(const SideViewFrame& now, int width, int height, DamageRegion& damage);

    // The units of the preview and of `now`'s comb (render/SceneList.h)
    // whose lines may reach `box` on a width x height canvas, increasing, as
    // ListSideViewsWithin lists them. After an AddDamage that followed the
    // kept frame by its spans, from tile indexes (built here the first time
    // they are needed, then kept up to date by AddDamage); otherwise by
    // ListSideViewsWithin.
    void ListWithin(const SideViewFrame& now, const PixelBox& box, int width, int height,
                    std::vector<int>& previewUnits, std::vector<int>& combUnits);

    // Keeps `now` as what the frame shows. After AddDamage with the same
    // `now`, only the elements that differ are copied.
    void Keep(const SideViewFrame& now);

    // The kept frame can no longer be followed by spans (the view map or the
    // canvas changed): the next frame compares, and the indexes go.
    void Forget() noexcept;

    // What the frame is kept as, and whether the last AddDamage followed the
    // kept frame by the spans (for tests).
    const std::vector<CurvePoint>& KeptPoints() const noexcept { return m_points; }
    const std::vector<CombTooth>& KeptTeeth() const noexcept { return m_teeth; }
    bool FollowedSpans() const noexcept { return m_follows; }
    // Whether the units are listed from the tile indexes.
    bool Indexed() const noexcept { return m_preview.valid && m_comb.valid; }

  private:
    // Elements 0 .. prefix-1 are the same in both frames, and so are the
    // last `suffix` of each (the same elements, moved when the count changed).
    struct Span {
        int prefix = 0;
        int suffix = 0;
    };

    // Whether `now` may be followed from the kept frame by its spans.
    bool Follows(const SideViewFrame& now) const noexcept;
    bool AddSpanDamage(const SideViewFrame& now, int width, int height, DamageRegion& damage);
    // Moves the indexed units the spans of `now` touch from their kept boxes
    // to their new ones.
    void FollowIndexes(const SideViewFrame& now);
    bool BuildIndexes(const SideViewFrame& now, int width, int height);
    void DropIndexes() noexcept;

    bool m_kept = false;
    std::vector<CurvePoint> m_points;
    std::vector<CombTooth> m_teeth;
    bool m_combClosed = false;
    double m_combScale = 0.0;
    long long m_serial = 0;  // the kept frame's computation; 0: not to be followed
    bool m_compared = false; // the spans hold AddDamage's comparison with the coming frame
    bool m_follows = false;  // AddDamage followed the coming frame by its spans
    Span m_pointSpan;
    Span m_toothSpan;

    // The units of the preview and the comb, by tile, as of computation
    // m_indexSerial, on an m_indexWidth x m_indexHeight canvas.
    TileIndex m_preview;
    TileIndex m_comb;
    long long m_indexSerial = 0;
    int m_indexWidth = 0;
    int m_indexHeight = 0;
    bool m_indexFailed = false; // too many entries or short of memory: passes until dropped
    std::vector<int> m_units;   // scratch: the units a span touches
};

// Whether `count` spans (at most SideViewChanges::kMaxSpans) are disjoint,
// increasing and within records 0 .. n-1.
bool SpansWithin(const IndexSpan* spans, int count, int n) noexcept;

// The units of the preview and of the comb (render/SceneList.h) whose lines
// may reach `box`, increasing; the others are passed over with comparisons.
void ListSideViewsWithin(const SideViewFrame& views, const PixelBox& box,
                         std::vector<int>& previewUnits, std::vector<int>& combUnits);
