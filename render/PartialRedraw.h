// SPDX-License-Identifier: MIT
// Partial redraw of a retained frame: the pixel boxes of the scene's
// primitive groups and a uniform grid of tiles listing them, from which a
// retained canvas (render/RetainedCanvas.h) works out the damage of a mouse
// edit and what to draw again inside it.
//
// Every box is conservative: a primitive draws no pixel outside its box
// (lines and dots are widened by two pixels for the rasteriser's reach, the
// marker square and circle by more than their size). Redrawing a box means
// clearing it under the scissor test and drawing, in the scene's order,
// every primitive whose box meets it; the pixels outside stay as they were,
// which is right when no changed primitive reaches them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "editor/CurvePoint.h"

// Inclusive canvas pixel columns x0 .. x1 and rows y0 .. y1 (rows counted
// downwards, as the canvas counts them); empty when x0 > x1 or y0 > y1.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;

    bool Empty() const noexcept { return x0 > x1 || y0 > y1; }
    long long Area() const noexcept {
        return Empty() ? 0 : static_cast<long long>(x1 - x0 + 1) * (y1 - y0 + 1);
    }
    bool Meets(const PixelBox& o) const noexcept {
        return !Empty() && !o.Empty() && x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1;
    }
    void Add(const PixelBox& o) noexcept;
};

// Units reaching this many pixels beyond the canvas are listed too, so that
// a click at the canvas's edge finds its point or segment in the index.
inline constexpr int kIndexMargin = 16;

// Pixels a line or a dot may reach past its extent, and a marker past its
// point: the square (1 px) and the circle (3 px around the truncated pixel).
inline constexpr int kLineReach = 2;
inline constexpr int kMarkerReach = 6;

// The canvas widened by kIndexMargin: what the unit boxes are clamped to,
// and where the index lists units.
PixelBox IndexedArea(int width, int height) noexcept;
// The pixels of the canvas itself, where damage is drawn.
PixelBox OnCanvas(const PixelBox& b, int width, int height) noexcept;

// Whether the pixels within `reach` of p, or of the segment a-b within
// kLineReach, can meet the box: false only when they certainly do not
// (floor(v) >= k exactly when v >= k for a whole k). Points that are not
// numbers or far away may meet anything.
bool PointMayMeet(CurvePoint p, int reach, const PixelBox& d) noexcept;
bool SegmentMayMeet(CurvePoint a, CurvePoint b, const PixelBox& d) noexcept;

// The boxes of the units of the scene on a width x height canvas (see
// render/SceneList.h for what a unit holds), clamped to the canvas widened
// by kIndexMargin. Coordinates that are not numbers, or farther than a
// million pixels, make the whole widened canvas the box.
PixelBox CurrentUnitBox(const CurvePoint* pts, int i, bool markers, int width, int height) noexcept;
PixelBox PreviousUnitBox(const CurvePoint* prev, int i, int width, int height) noexcept;
// The box of any one-pixel line from a to b (a previous polygon's unit, a
// preview segment, a tooth of the comb), clamped the same way.
PixelBox SegmentBox(CurvePoint a, CurvePoint b, int width, int height) noexcept;

// The pixels a frame draws again, as a few boxes on the canvas, each
// redrawn on its own (scissored): a change whose parts lie apart, such as a
// comb's teeth around a dragged point, damages the pixels around each part
// rather than the box around them all. A box that costs little more area
// merged with another than apart is merged with it; past kMaxBoxes, the two
// whose merge adds the least area are.
class DamageRegion {
  public:
    static constexpr int kMaxBoxes = 16;
    // Pixels a merge may add and still count as costing nothing: about what
    // the redraw of one more box costs beside its pixels.
    static constexpr long long kMergeSlack = 256;

    void Add(const PixelBox& box);
    // The pixels on a width x height canvas that a one-pixel line from a to
    // b may light (SegmentBox's rule), as boxes along it: a long slanted
    // line damages a strip, not the whole square of its extent.
    void AddLine(CurvePoint a, CurvePoint b, int width, int height);
    void Clear() noexcept { m_boxes.clear(); }

    bool Empty() const noexcept { return m_boxes.empty(); }
    // The pixels of all boxes, overlaps counted in each.
    long long Area() const noexcept;
    const std::vector<PixelBox>& Boxes() const noexcept { return m_boxes; }

  private:
    std::vector<PixelBox> m_boxes; // none empty
};

// Tiles of kTileSize x kTileSize pixels over the widened canvas, each listing the units whose
// boxes meet it as increasing runs of consecutive unit numbers: the points of
// a polyline come near each other in order, so a tile crossed by a dense
// curve holds a few runs however many points it holds.
class TileIndex {
  public:
    static constexpr int kTileSize = 16;
    // More runs than this, and the index is not built (the frames are then
    // painted whole).
    static constexpr long long kMaxEntries = 12'000'000; // runs of 8 bytes: 96 MB

    // Builds the lists for units first .. count-1; false (and empty) past
    // kMaxEntries.
    template <class BoxOf> bool Build(int first, int count, int width, int height, BoxOf&& boxOf);

    void Insert(int unit, const PixelBox& box);
    void Remove(int unit, const PixelBox& box);
    // Every unit above `after` moves by delta. The units a shift runs over
    // (after + 1 .. after + delta, or after + delta + 1 .. after) are listed
    // nowhere: the edit took them out first or adds them after.
    void Shift(int after, int delta);

    // The units listed in the tiles `box` meets for which mayMeet(unit)
    // holds, each once, in increasing order.
    template <class MayMeet>
    void Query(const PixelBox& box, MayMeet&& mayMeet, std::vector<int>& out);

    bool valid = false;

  private:
    struct Run {
        int first, last; // units first .. last, inclusive
    };
    static int TileOf(int v) noexcept { return (v + kIndexMargin) / kTileSize; }
    void Reset(int width, int height);
    // Calls f with the runs of every tile `box` meets (an empty box meets none).
    template <class F> void ForTiles(const PixelBox& box, F&& f) {
        if (box.Empty())
            return;
        for (int ty = TileOf(box.y0); ty <= TileOf(box.y1); ++ty)
            for (int tx = TileOf(box.x0); tx <= TileOf(box.x1); ++tx)
                f(m_tiles[static_cast<std::size_t>(ty * m_cols + tx)]);
    }
    // The runs of the tiles `box` meets, merged: increasing and disjoint.
    const std::vector<Run>& RunsMeeting(const PixelBox& box);
    int m_cols = 0;
    int m_rows = 0;
    long long m_entries = 0; // runs in all tiles
    std::vector<std::vector<Run>> m_tiles;
    std::vector<Run> m_scratch;
};

template <class BoxOf>
bool TileIndex::Build(int first, int count, int width, int height, BoxOf&& boxOf) {
    Reset(width, height);
    for (int u = first; u < count; ++u) {
        const PixelBox b = boxOf(u);
        if (b.Empty())
            continue;
        const long long tiles = static_cast<long long>(TileOf(b.x1) - TileOf(b.x0) + 1) *
                                (TileOf(b.y1) - TileOf(b.y0) + 1);
        if (m_entries + tiles > kMaxEntries) {
            Reset(0, 0);
            return false;
        }
        Insert(u, b);
    }
    valid = true;
    return true;
}

template <class MayMeet>
void TileIndex::Query(const PixelBox& box, MayMeet&& mayMeet, std::vector<int>& out) {
    out.clear();
    for (const Run& run : RunsMeeting(box))
        for (int u = run.first; u <= run.last; ++u)
            if (mayMeet(u))
                out.push_back(u);
}
