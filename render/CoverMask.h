// SPDX-License-Identifier: MIT
// The culling pass's set of window pixels: one bit a pixel, in tiles of
// kTile x kTile pixels (one 64-bit word a tile), so that a box is tested a
// word at a time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cover {

class CoverMask {
  public:
    static constexpr int kTileShift = 3;
    static constexpr long long kTile = 1 << kTileShift; // pixels along a tile's side
    static constexpr long long kTileMask = kTile - 1;

    // Tracks the w x h pixels from (x0, y0), none set, in `store` (kept
    // between passes so that a pass allocates nothing).
    void Reset(std::vector<std::uint64_t>& store, long long x0, long long y0, long long w,
               long long h) {
        m_x0 = x0;
        m_y0 = y0;
        m_w = std::max(w, 0LL);
        m_h = std::max(h, 0LL);
        m_tilesW = Tiles(m_w);
        const auto words = static_cast<std::size_t>(m_tilesW * Tiles(m_h));
        if (store.size() < words)
            store.resize(words);
        std::fill(store.begin(), store.begin() + static_cast<std::ptrdiff_t>(words), 0);
        m_bits = store.data();
    }
    // The first column and row of the tiles.
    long long X0() const { return m_x0; }
    long long Y0() const { return m_y0; }
    bool Tracked(long long x, long long y) const {
        // One unsigned comparison an axis (the pixels are far from the
        // limits of long long).
        return static_cast<unsigned long long>(x - m_x0) < static_cast<unsigned long long>(m_w) &&
               static_cast<unsigned long long>(y - m_y0) < static_cast<unsigned long long>(m_h);
    }
    // False for pixels not tracked.
    bool Test(long long x, long long y) const {
        if (!Tracked(x, y))
            return false;
        x -= m_x0;
        y -= m_y0;
        return (m_bits[Word(x, y)] >> Bit(x, y)) & 1;
    }
    // True when the pixel was not set before.
    bool Set(long long x, long long y) {
        if (!Tracked(x, y))
            return false;
        x -= m_x0;
        y -= m_y0;
        std::uint64_t& word = m_bits[Word(x, y)];
        const std::uint64_t bit = std::uint64_t{1} << Bit(x, y);
        const bool added = (word & bit) == 0;
        word |= bit;
        return added;
    }
    // Sets every tracked pixel of x0 .. x1, y0 .. y1 outside ex0 .. ex1,
    // ey0 .. ey1 (all inclusive), a tile at a time.
    void SetAllBut(long long x0, long long x1, long long y0, long long y1, long long ex0,
                   long long ex1, long long ey0, long long ey1) {
        x0 -= m_x0;
        x1 -= m_x0;
        ex0 -= m_x0;
        ex1 -= m_x0;
        y0 -= m_y0;
        y1 -= m_y0;
        ey0 -= m_y0;
        ey1 -= m_y0;
        for (long long ty = 0; ty < Tiles(m_h); ++ty) {
            const std::uint64_t in = RowsOf(y0, y1, ty), out = RowsOf(ey0, ey1, ty);
            if (in == 0)
                continue;
            for (long long tx = 0; tx < m_tilesW; ++tx)
                m_bits[static_cast<std::size_t>(ty * m_tilesW + tx)] |=
                    (in * ColumnsOf(x0, x1, tx)) & ~(out * ColumnsOf(ex0, ex1, tx));
        }
    }
    // Whether every pixel of the inclusive box is tracked and set.
    bool BoxSet(long long x0, long long x1, long long y0, long long y1) const {
        if (x0 > x1 || y0 > y1)
            return true;
        if (!Tracked(x0, y0) || !Tracked(x1, y1))
            return false;
        x0 -= m_x0;
        x1 -= m_x0;
        y0 -= m_y0;
        y1 -= m_y0;
        for (long long ty = y0 >> kTileShift; ty <= y1 >> kTileShift; ++ty) {
            const std::uint64_t rows = RowsOf(y0, y1, ty);
            for (long long tx = x0 >> kTileShift; tx <= x1 >> kTileShift; ++tx) {
                const std::uint64_t mask = rows * ColumnsOf(x0, x1, tx);
                if ((m_bits[static_cast<std::size_t>(ty * m_tilesW + tx)] & mask) != mask)
                    return false;
            }
        }
        return true;
    }

  private:
    static long long Tiles(long long pixels) { return (pixels + kTileMask) >> kTileShift; }
    // Within a tile (bit kTile * row + column): one bit in each byte of the
    // rows r0 .. r1, and the bits of the columns c0 .. c1 of one row; their
    // product is the box. 0 <= first <= last < kTile.
    static std::uint64_t RowBits(long long r0, long long r1) {
        constexpr std::uint64_t kFirstColumn = 0x0101010101010101ULL;
        return (~std::uint64_t{0} >> (kTile * (kTileMask - r1))) &
               (~std::uint64_t{0} << (kTile * r0)) & kFirstColumn;
    }
    static std::uint64_t ColumnBits(long long c0, long long c1) {
        return ((std::uint64_t{2} << c1) - 1) & ~((std::uint64_t{1} << c0) - 1);
    }
    // The rows lo .. hi (columns) that fall in the tiles' row ty (column
    // tx), as the bits of a tile; 0 when none do.
    static std::uint64_t RowsOf(long long lo, long long hi, long long ty) {
        const long long r0 = std::max(lo - ty * kTile, 0LL),
                        r1 = std::min(hi - ty * kTile, kTileMask);
        return r0 > r1 ? 0 : RowBits(r0, r1);
    }
    static std::uint64_t ColumnsOf(long long lo, long long hi, long long tx) {
        const long long c0 = std::max(lo - tx * kTile, 0LL),
                        c1 = std::min(hi - tx * kTile, kTileMask);
        return c0 > c1 ? 0 : ColumnBits(c0, c1);
    }
    std::size_t Word(long long x, long long y) const {
        return static_cast<std::size_t>((y >> kTileShift) * m_tilesW + (x >> kTileShift));
    }
    static unsigned Bit(long long x, long long y) {
        return static_cast<unsigned>(((y & kTileMask) << kTileShift) | (x & kTileMask));
    }
    std::uint64_t* m_bits = nullptr;
    long long m_x0 = 0, m_y0 = 0, m_w = 0, m_h = 0, m_tilesW = 0;
};

} // namespace cover
