// SPDX-License-Identifier: MIT
// The pixel boxes of the scene's units and the tile index over them, which a
// retained canvas (render/RetainedCanvas.cpp) keeps for its partial frames.
#include "render/PartialRedraw.h"

#include <cmath>

namespace {

constexpr double kFar = 1e6; // beyond this the box is the whole canvas

bool Near(double v) noexcept {
    return v >= -kFar && v <= kFar; // false for NaN
}

PixelBox Within(PixelBox b, const PixelBox& area) noexcept {
    if (b.x1 < area.x0 || b.y1 < area.y0 || b.x0 > area.x1 || b.y0 > area.y1)
        return {};
    b.x0 = std::max(b.x0, area.x0);
    b.y0 = std::max(b.y0, area.y0);
    b.x1 = std::min(b.x1, area.x1);
    b.y1 = std::min(b.y1, area.y1);
    return b;
}

PixelBox Clamp(PixelBox b, int width, int height) noexcept {
    return Within(b, IndexedArea(width, height));
}

// Floor of a value within kFar, without a library call.
int FloorNear(double v) noexcept {
    const int t = static_cast<int>(v);
    return t - (v < static_cast<double>(t) ? 1 : 0);
}

// Pixels within `reach` of the extent of the points a and b (within kFar).
PixelBox Around(CurvePoint a, CurvePoint b, int reach) noexcept {
    return {FloorNear(std::min(a.x, b.x)) - reach, FloorNear(std::min(a.y, b.y)) - reach,
            FloorNear(std::max(a.x, b.x)) + reach, FloorNear(std::max(a.y, b.y)) + reach};
}

bool NearPoint(CurvePoint p) noexcept {
    return Near(p.x) && Near(p.y);
}

} // namespace

PixelBox IndexedArea(int width, int height) noexcept {
    return {-kIndexMargin, -kIndexMargin, width - 1 + kIndexMargin, height - 1 + kIndexMargin};
}

PixelBox OnCanvas(const PixelBox& b, int width, int height) noexcept {
    return Within(b, {0, 0, width - 1, height - 1});
}

bool PointMayMeet(CurvePoint p, int reach, const PixelBox& d) noexcept {
    if (!(Near(p.x) && Near(p.y)))
        return true;
    return p.x >= d.x0 - reach && p.x < d.x1 + reach + 1 && p.y >= d.y0 - reach &&
           p.y < d.y1 + reach + 1;
}

bool SegmentMayMeet(CurvePoint a, CurvePoint b, const PixelBox& d) noexcept {
    if (!(Near(a.x) && Near(a.y) && Near(b.x) && Near(b.y)))
        return true;
    return std::max(a.x, b.x) >= d.x0 - kLineReach && std::min(a.x, b.x) < d.x1 + kLineReach + 1 &&
           std::max(a.y, b.y) >= d.y0 - kLineReach && std::min(a.y, b.y) < d.y1 + kLineReach + 1;
}

void PixelBox::Add(const PixelBox& o) noexcept {
    if (o.Empty())
        return;
    if (Empty()) {
        *this = o;
        return;
    }
    x0 = std::min(x0, o.x0);
    y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1);
    y1 = std::max(y1, o.y1);
}

PixelBox CurrentUnitBox(const CurvePoint* pts, int i, bool markers, int width,
                        int height) noexcept {
    const CurvePoint p = pts[i];
    if (!NearPoint(p) || (i >= 1 && !NearPoint(pts[i - 1])))
        return IndexedArea(width, height);
    PixelBox b = Around(p, p, markers ? kMarkerReach : kLineReach);
    if (i >= 1)
        b.Add(Around(pts[i - 1], p, kLineReach));
    return Clamp(b, width, height);
}

PixelBox SegmentBox(CurvePoint a, CurvePoint b, int width, int height) noexcept {
    if (!NearPoint(a) || !NearPoint(b))
        return IndexedArea(width, height);
    return Clamp(Around(a, b, kLineReach), width, height);
}

PixelBox PreviousUnitBox(const CurvePoint* prev, int i, int width, int height) noexcept {
    return SegmentBox(prev[i - 1], prev[i], width, height);
}

namespace {

PixelBox Union(const PixelBox& a, const PixelBox& b) noexcept {
    PixelBox u = a;
    u.Add(b);
    return u;
}

// Pieces of a line longer than this along both axes damage boxes of their own.
constexpr double kLinePiece = 16.0;

} // namespace

void DamageRegion::Add(const PixelBox& box) {
    if (box.Empty())
        return;
    PixelBox b = box;
    // Merging may make a box that now merges with one passed over: look
    // again until none does.
    for (std::size_t k = 0; k < m_boxes.size();) {
        const PixelBox u = Union(m_boxes[k], b);
        if (u.Area() <= m_boxes[k].Area() + b.Area() + kMergeSlack) {
            b = u;
            m_boxes[k] = m_boxes.back();
            m_boxes.pop_back();
            k = 0;
        } else {
            ++k;
        }
    }
    m_boxes.push_back(b);
    if (m_boxes.size() <= kMaxBoxes)
        return;
    std::size_t bi = 0, bj = 1;
    long long least = -1;
    for (std::size_t i = 0; i < m_boxes.size(); ++i)
        for (std::size_t j = i + 1; j < m_boxes.size(); ++j) {
            const long long added =
                Union(m_boxes[i], m_boxes[j]).Area() - m_boxes[i].Area() - m_boxes[j].Area();
            if (least < 0 || added < least) {
                least = added;
                bi = i;
                bj = j;
            }
        }
    const PixelBox u = Union(m_boxes[bi], m_boxes[bj]);
    m_boxes[bj] = m_boxes.back();
    m_boxes.pop_back();
    m_boxes[bi] = m_boxes.back();
    m_boxes.pop_back();
    Add(u);
}

void DamageRegion::AddLine(CurvePoint a, CurvePoint b, int width, int height) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (!NearPoint(a) || !NearPoint(b) || std::abs(dx) <= kLinePiece ||
        std::abs(dy) <= kLinePiece) {
        Add(OnCanvas(SegmentBox(a, b, width, height), width, height));
        return;
    }
    // The line's pixels lie within kLineReach of it, so within kLineReach of
    // the extent of the piece they belong to; one pixel more takes in the
    // rounding of the pieces' ends, which consecutive pieces share.
    const int pieces =
        static_cast<int>(std::ceil(std::max(std::abs(dx), std::abs(dy)) / kLinePiece));
    CurvePoint from = a;
    for (int k = 1; k <= pieces; ++k) {
        const double t = static_cast<double>(k) / pieces;
        const CurvePoint to = k == pieces ? b : CurvePoint{a.x + dx * t, a.y + dy * t, false};
        Add(OnCanvas(Clamp(Around(from, to, kLineReach + 1), width, height), width, height));
        from = to;
    }
}

long long DamageRegion::Area() const noexcept {
    long long area = 0;
    for (const PixelBox& b : m_boxes)
        area += b.Area();
    return area;
}

void TileIndex::Reset(int width, int height) {
    m_cols = width > 0 ? TileOf(width - 1 + kIndexMargin) + 1 : 0;
    m_rows = height > 0 ? TileOf(height - 1 + kIndexMargin) + 1 : 0;
    m_entries = 0;
    m_tiles.assign(static_cast<std::size_t>(m_cols) * static_cast<std::size_t>(m_rows), {});
    valid = false;
}

void TileIndex::Insert(int unit, const PixelBox& box) {
    ForTiles(box, [this, unit](std::vector<Run>& t) {
        // Mostly the unit extends the last run, as a build adds them in order.
        if (!t.empty() && t.back().last == unit - 1) {
            t.back().last = unit;
            return;
        }
        // The first run that ends at or after unit - 1.
        const auto it = std::lower_bound(t.begin(), t.end(), unit - 1,
                                         [](const Run& r, int u) { return r.last < u; });
        if (it == t.end() || it->first > unit + 1) {
            t.insert(it, Run{unit, unit});
            ++m_entries;
        } else if (it->last == unit - 1) {
            it->last = unit;
            const auto next = it + 1;
            if (next != t.end() && next->first == unit + 1) {
                it->last = next->last;
                t.erase(next);
                --m_entries;
            }
        } else if (it->first == unit + 1) {
            it->first = unit;
        } // else listed already
    });
}

void TileIndex::Remove(int unit, const PixelBox& box) {
    ForTiles(box, [this, unit](std::vector<Run>& t) {
        const auto it = std::lower_bound(t.begin(), t.end(), unit,
                                         [](const Run& r, int u) { return r.last < u; });
        if (it == t.end() || it->first > unit)
            return;
        if (it->first == it->last) {
            t.erase(it);
            --m_entries;
        } else if (it->first == unit) {
            ++it->first;
        } else if (it->last == unit) {
            --it->last;
        } else {
            const Run tail{unit + 1, it->last};
            it->last = unit - 1;
            t.insert(it + 1, tail);
            ++m_entries;
        }
    });
}

void TileIndex::Shift(int after, int delta) {
    if (delta == 0)
        return;
    for (std::vector<Run>& t : m_tiles) {
        auto it = std::upper_bound(t.begin(), t.end(), after,
                                   [](int u, const Run& r) { return u < r.last; });
        if (it != t.end() && it->first <= after) {
            // A run across the shift: units after + 1 .. are not listed in
            // it when delta < 0, so it can only be split by new units.
            const Run tail{after + 1 + delta, it->last + delta};
            it->last = after;
            it = t.insert(it + 1, tail) + 1;
            ++m_entries;
        }
        for (; it != t.end(); ++it) {
            it->first += delta;
            it->last += delta;
        }
    }
}

const std::vector<TileIndex::Run>& TileIndex::RunsMeeting(const PixelBox& box) {
    m_scratch.clear();
    if (box.Empty() || m_cols == 0)
        return m_scratch;
    // Boxes are within the widened canvas: the query's and the units'.
    const int tx0 = TileOf(box.x0), tx1 = TileOf(box.x1);
    const int ty0 = TileOf(box.y0), ty1 = TileOf(box.y1);
    if (tx0 == tx1 && ty0 == ty1) {
        m_scratch = m_tiles[static_cast<std::size_t>(ty0 * m_cols + tx0)];
        return m_scratch;
    }
    ForTiles(box, [this](const std::vector<Run>& t) {
        m_scratch.insert(m_scratch.end(), t.begin(), t.end());
    });
    std::sort(m_scratch.begin(), m_scratch.end(),
              [](const Run& a, const Run& b) { return a.first < b.first; });
    // Overlapping and touching runs become one.
    std::size_t kept = 0;
    for (std::size_t k = 1; k < m_scratch.size(); ++k) {
        if (m_scratch[k].first <= m_scratch[kept].last + 1)
            m_scratch[kept].last = std::max(m_scratch[kept].last, m_scratch[k].last);
        else
            m_scratch[++kept] = m_scratch[k];
    }
    m_scratch.resize(m_scratch.empty() ? 0 : kept + 1);
    return m_scratch;
}
