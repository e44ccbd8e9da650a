// SPDX-License-Identifier: MIT
// Partial redraw of a retained frame: the pixel boxes of the scene's
// primitive groups, a uniform grid of tiles listing them, and the damage a
// mouse edit leaves.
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

// The boxes of the units of the scene on a width x height canvas (see
// render/SceneParts.h for what a unit holds), clamped to the canvas.
// Coordinates that are not numbers, or farther than a million pixels, make
// the whole canvas the box.
PixelBox CurrentUnitBox(const CurvePoint* pts, int i, bool markers, int width, int height) noexcept;
PixelBox PreviousUnitBox(const CurvePoint* prev, int i, int width, int height) noexcept;

// Tiles of kTileSize x kTileSize canvas pixels, each listing in increasing
// order the units whose boxes meet it.
class TileIndex {
  public:
    static constexpr int kTileSize = 16;
    // More entries than this, and the index is not built (the frames are
    // then painted whole).
    static constexpr long long kMaxEntries = 24'000'000;

    // Builds the lists for units first .. count-1; false (and empty) past
    // kMaxEntries.
    template <class BoxOf> bool Build(int first, int count, int width, int height, BoxOf&& boxOf);

    void Insert(int unit, const PixelBox& box);
    void Remove(int unit, const PixelBox& box);
    // Every unit above `after` moves by delta.
    void Shift(int after, int delta);

    // The units listed in the tiles `box` meets for which mayMeet(unit)
    // holds, each once, in increasing order. `seen` is scratch of one entry
    // per unit, compared with a fresh `stamp` on every call.
    template <class MayMeet>
    void Query(const PixelBox& box, MayMeet&& mayMeet, std::vector<unsigned>& seen, unsigned stamp,
               std::vector<int>& out) const;

    bool valid = false;

  private:
    void Reset(int width, int height);
    int m_cols = 0;
    int m_rows = 0;
    long long m_entries = 0;
    std::vector<std::vector<int>> m_tiles;
};

template <class BoxOf>
bool TileIndex::Build(int first, int count, int width, int height, BoxOf&& boxOf) {
    Reset(width, height);
    for (int u = first; u < count; ++u) {
        const PixelBox b = boxOf(u);
        if (b.Empty())
            continue;
        const long long tiles = static_cast<long long>(b.x1 / kTileSize - b.x0 / kTileSize + 1) *
                                (b.y1 / kTileSize - b.y0 / kTileSize + 1);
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
void TileIndex::Query(const PixelBox& box, MayMeet&& mayMeet, std::vector<unsigned>& seen,
                      unsigned stamp, std::vector<int>& out) const {
    out.clear();
    if (box.Empty() || m_cols == 0)
        return;
    const int tx0 = box.x0 / kTileSize, tx1 = box.x1 / kTileSize;
    const int ty0 = box.y0 / kTileSize, ty1 = box.y1 / kTileSize;
    for (int ty = ty0; ty <= ty1; ++ty) {
        for (int tx = tx0; tx <= tx1; ++tx) {
            for (const int u : m_tiles[static_cast<std::size_t>(ty * m_cols + tx)]) {
                const auto k = static_cast<std::size_t>(u);
                if (k >= seen.size())
                    seen.resize(k + 1, 0);
                if (seen[k] == stamp || !mayMeet(u))
                    continue;
                seen[k] = stamp;
                out.push_back(u);
            }
        }
    }
    if (tx0 != tx1 || ty0 != ty1)
        std::sort(out.begin(), out.end());
}
