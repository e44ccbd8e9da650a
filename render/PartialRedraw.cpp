// SPDX-License-Identifier: MIT
// Retained frames: the damage of mouse edits, the spatial index of the
// current and the previous polygon, and the scissored redraw of the damaged
// box.
#include "render/PartialRedraw.h"

#include <cmath>
#include <memory>

#include "editor/CQuorvView.h"
#include "render/GlApi.h"
#include "render/MarkerCulling.h"
#include "render/PixelToGl.h"
#include "render/SceneParts.h"
#include "render/SideViewDamage.h"

namespace {

constexpr double kFar = 1e6;    // beyond this the box is the whole canvas
constexpr int kLineReach = 2;   // pixels a line or a dot may reach past its extent
constexpr int kMarkerReach = 6; // square (1 px) and circle (3 px around the truncated pixel)
// A damaged box above this share of the canvas is painted whole.
constexpr long long kMaxDamageShare = 4; // one quarter

bool Near(double v) noexcept {
    return v >= -kFar && v <= kFar; // false for NaN
}

PixelBox Whole(int width, int height) noexcept {
    return {0, 0, width - 1, height - 1};
}

PixelBox Clamp(PixelBox b, int width, int height) noexcept {
    if (b.x1 < 0 || b.y1 < 0 || b.x0 > width - 1 || b.y0 > height - 1)
        return {};
    b.x0 = std::max(b.x0, 0);
    b.y0 = std::max(b.y0, 0);
    b.x1 = std::min(b.x1, width - 1);
    b.y1 = std::min(b.y1, height - 1);
    return b;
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

// Whether the pixels within `reach` of p, or of the segment a-b within
// kLineReach, can meet the box: false only when they certainly do not
// (floor(v) >= k exactly when v >= k for a whole k). Points that are not
// numbers or far away may meet anything.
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

bool NearPoint(CurvePoint p) noexcept {
    return Near(p.x) && Near(p.y);
}

} // namespace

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
        return Whole(width, height);
    PixelBox b = Around(p, p, markers ? kMarkerReach : kLineReach);
    if (i >= 1)
        b.Add(Around(pts[i - 1], p, kLineReach));
    return Clamp(b, width, height);
}

PixelBox PreviousUnitBox(const CurvePoint* prev, int i, int width, int height) noexcept {
    if (!NearPoint(prev[i]) || !NearPoint(prev[i - 1]))
        return Whole(width, height);
    return Clamp(Around(prev[i - 1], prev[i], kLineReach), width, height);
}

void TileIndex::Reset(int width, int height) {
    m_cols = width > 0 ? (width + kTileSize - 1) / kTileSize : 0;
    m_rows = height > 0 ? (height + kTileSize - 1) / kTileSize : 0;
    m_entries = 0;
    m_tiles.assign(static_cast<std::size_t>(m_cols) * static_cast<std::size_t>(m_rows), {});
    valid = false;
}

void TileIndex::Insert(int unit, const PixelBox& box) {
    if (box.Empty())
        return;
    for (int ty = box.y0 / kTileSize; ty <= box.y1 / kTileSize; ++ty) {
        for (int tx = box.x0 / kTileSize; tx <= box.x1 / kTileSize; ++tx) {
            std::vector<int>& t = m_tiles[static_cast<std::size_t>(ty * m_cols + tx)];
            if (t.empty() || t.back() < unit)
                t.push_back(unit);
            else
                t.insert(std::lower_bound(t.begin(), t.end(), unit), unit);
            ++m_entries;
        }
    }
}

void TileIndex::Remove(int unit, const PixelBox& box) {
    if (box.Empty())
        return;
    for (int ty = box.y0 / kTileSize; ty <= box.y1 / kTileSize; ++ty) {
        for (int tx = box.x0 / kTileSize; tx <= box.x1 / kTileSize; ++tx) {
            std::vector<int>& t = m_tiles[static_cast<std::size_t>(ty * m_cols + tx)];
            const auto it = std::lower_bound(t.begin(), t.end(), unit);
            if (it != t.end() && *it == unit) {
                t.erase(it);
                --m_entries;
            }
        }
    }
}

void TileIndex::Shift(int after, int delta) {
    if (delta == 0)
        return;
    for (std::vector<int>& t : m_tiles)
        for (auto it = std::upper_bound(t.begin(), t.end(), after); it != t.end(); ++it)
            *it += delta;
}

// What a retained frame keeps between paints.
class RetainedFrame {
  public:
    bool fullNeeded = true;   // the next frame is painted whole
    PixelBox damage;          // pixels the mouse edits since the last frame changed
    bool indexFailed = false; // too many entries: painted whole until invalidated
    TileIndex current;
    TileIndex previous;
    // The edit under way: its first and last old unit.
    int editLo = 0;
    int editHi = -1;
    long long partialFrames = 0;
    long long fullFrames = 0;
    std::vector<int> units;          // scratch of a query
    std::vector<unsigned> unitSeen;  // units already taken by the query ...
    unsigned stamp = 0;              // ... of this number
    std::vector<std::uint8_t> parts; // what to draw of each queried unit
    std::vector<std::uint8_t> seen;  // circles met, per pixel and colour
    // What the frame shows of the preview and the comb; only while one is on.
    std::unique_ptr<SideViewHistory> sideViews;
};

void RetainedFrameDeleter::operator()(RetainedFrame* frame) const noexcept {
    delete frame;
}

namespace {

int CanvasWidth(const CQuorvView& v) {
    return static_cast<int>(2.0 * static_cast<double>(v.m_halfWidth));
}
int CanvasHeight(const CQuorvView& v) {
    return static_cast<int>(2.0 * static_cast<double>(v.m_halfHeight));
}

bool SideViewsOn(const CQuorvView& v) {
    return v.m_nPreviewScheme != kPreviewNone || v.m_bShowComb;
}

// Which parts of the queried units of the current polygon to draw: all, but
// a circle that a later queried unit draws again identically (same centre
// pixel, same colour) is left to that one, which covers it exactly.
void ChooseParts(const CQuorvView& v, const PixelBox& box, RetainedFrame& r) {
    constexpr std::uint8_t kAll = kDrawSegment | kDrawSquare | kDrawCircle | kDrawPoint;
    r.parts.assign(r.units.size(), kAll);
    if (!v.m_bShowMarkers)
        return;
    // Circles centred within kMarkerReach of the box, one bit per colour.
    const int x0 = box.x0 - kMarkerReach, y0 = box.y0 - kMarkerReach;
    const int w = box.x1 - box.x0 + 1 + 2 * kMarkerReach;
    const int h = box.y1 - box.y0 + 1 + 2 * kMarkerReach;
    r.seen.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    const CurvePoint* pts = v.m_points.get();
    for (std::size_t k = r.units.size(); k-- > 0;) {
        const int i = r.units[k];
        const PixelPos c = ToPixel(pts[i]);
        const long long cx = static_cast<long long>(c.x) - x0;
        const long long cy = static_cast<long long>(c.y) - y0;
        if (cx < 0 || cy < 0 || cx >= w || cy >= h)
            continue;
        const auto bit = static_cast<std::uint8_t>(
            1u << static_cast<unsigned>(MarkerColourOf(pts, v.m_nPoints, i)));
        std::uint8_t& s = r.seen[static_cast<std::size_t>(cy * w + cx)];
        if ((s & bit) != 0)
            r.parts[k] = static_cast<std::uint8_t>(kAll & ~kDrawCircle);
        s = static_cast<std::uint8_t>(s | bit);
    }
}

// Where queried units form runs of nearly consecutive points, as on a dense
// curve, the back-end's culling of covered primitives is asked about each
// run. What it clears is covered by later points of the run; a pixel of the
// box that a cleared primitive draws is drawn by a later one, which
// therefore meets the box and is among the queried units (or is itself
// covered by a yet later one), so the box's pixels do not change. The first
// point of a run has no incoming segment in the run: its segment stays.
void CullCovered(GlApi& gl, const CQuorvView& v, RetainedFrame& r) {
    constexpr int kGap = 64;     // points between two queried ones within a run
    constexpr int kMinRun = 256; // shorter runs are drawn as they are
    if (r.units.empty())
        return;
    auto* culling = dynamic_cast<MarkerCulling*>(&gl);
    if (culling == nullptr)
        return;
    std::size_t first = 0;
    for (std::size_t k = 1; k <= r.units.size(); ++k) {
        if (k < r.units.size() && r.units[k] - r.units[k - 1] <= kGap)
            continue;
        // Queried units first .. k-1 make one run.
        if (k - first >= kMinRun) {
            const int lo = r.units[first];
            const int span = r.units[k - 1] - lo + 1;
            const std::uint8_t* visible = culling->VisibleMarkers(
                v.m_points.get() + lo, span, v.m_halfWidth, v.m_halfHeight, v.m_bShowMarkers);
            for (std::size_t j = first; visible != nullptr && j < k; ++j) {
                const int u = r.units[j];
                std::uint8_t keep = visible[u - lo];
                if (u == lo)
                    keep = static_cast<std::uint8_t>(keep | kDrawSegment);
                r.parts[j] = static_cast<std::uint8_t>(r.parts[j] & keep);
            }
        }
        first = k;
    }
}

// A number no entry of unitSeen holds yet.
unsigned NextStamp(RetainedFrame& r) {
    if (++r.stamp == 0) {
        std::fill(r.unitSeen.begin(), r.unitSeen.end(), 0u);
        r.stamp = 1;
    }
    return r.stamp;
}

} // namespace

void CQuorvView::InvalidateRetained() noexcept {
    if (!m_pRetained)
        return;
    RetainedFrame& r = *m_pRetained;
    r.fullNeeded = true;
    r.damage = {};
    r.indexFailed = false;
    r.current.valid = false;
    r.previous.valid = false;
}

long long CQuorvView::PartialFrames() const noexcept {
    return m_pRetained ? m_pRetained->partialFrames : 0;
}

long long CQuorvView::FullFrames() const noexcept {
    return m_pRetained ? m_pRetained->fullFrames : 0;
}

void CQuorvView::BeginLocalEdit(int lo, int hi) {
    m_bLocalEdit = true;
    if (!m_pRetained)
        return;
    RetainedFrame& r = *m_pRetained;
    r.editLo = std::max(lo, 0);
    r.editHi = std::min(hi, m_nPoints - 1);
    if (r.fullNeeded) {
        InvalidateRetained();
        return;
    }
    const int w = CanvasWidth(*this), h = CanvasHeight(*this);
    for (int i = r.editLo; i <= r.editHi; ++i) {
        const PixelBox b = CurrentUnitBox(m_points.get(), i, m_bShowMarkers, w, h);
        r.damage.Add(b);
        if (r.current.valid)
            r.current.Remove(i, b);
    }
}

void CQuorvView::EndLocalEdit(int delta) {
    if (!m_pRetained || m_pRetained->fullNeeded)
        return;
    RetainedFrame& r = *m_pRetained;
    const int w = CanvasWidth(*this), h = CanvasHeight(*this);
    if (r.current.valid)
        r.current.Shift(r.editHi, delta);
    const int hi = std::min(r.editHi + delta, m_nPoints - 1);
    for (int i = r.editLo; i <= hi; ++i) {
        const PixelBox b = CurrentUnitBox(m_points.get(), i, m_bShowMarkers, w, h);
        r.damage.Add(b);
        if (r.current.valid)
            r.current.Insert(i, b);
    }
}

bool CQuorvView::DrawRetained(GlApi& gl, bool frameKept) {
    if (!m_pRetained)
        m_pRetained.reset(new RetainedFrame);
    RetainedFrame& r = *m_pRetained;
    const int w = CanvasWidth(*this), h = CanvasHeight(*this);
    const bool hasArea = w > 0 && h > 0;
    bool partial = hasArea && frameKept && !r.fullNeeded && !r.indexFailed;

    // The preview and the comb are computed once, for whichever frame this
    // becomes; what changed in them since the last frame is damage too.
    const bool sideViews = hasArea && SideViewsOn(*this);
    SideViewFrame views;
    if (sideViews) {
        views = ComputeSideViews(*this);
        if (!r.sideViews)
            r.sideViews = std::make_unique<SideViewHistory>();
        if (partial && !r.sideViews->AddDamage(views, w, h, r.damage))
            partial = false;
    } else {
        r.sideViews.reset();
    }
    partial = partial && r.damage.Area() * kMaxDamageShare <= static_cast<long long>(w) * h;

    const CurvePoint* pts = m_points.get();
    const CurvePoint* prev = m_prevPoints.get();
    const bool markers = m_bShowMarkers;
    const auto currentBox = [pts, markers, w, h](int i) {
        return CurrentUnitBox(pts, i, markers, w, h);
    };
    const auto previousBox = [prev, w, h](int i) { return PreviousUnitBox(prev, i, w, h); };
    const bool drawPrevious = m_bShowPrevious && m_nPrevPoints > 1;

    if (partial && !r.damage.Empty()) {
        // The indexes are built on the first partial frame after a change
        // that was not a mouse edit, then follow the edits.
        if (!r.current.valid && !r.current.Build(0, m_nPoints, w, h, currentBox))
            r.indexFailed = true;
        if (drawPrevious && !r.previous.valid &&
            !r.previous.Build(1, m_nPrevPoints, w, h, previousBox))
            r.indexFailed = true;
        partial = !r.indexFailed;
    }
    if (!partial) {
        if (sideViews) {
            DrawSceneWithSideViews(gl, *this, views);
            r.sideViews->Keep(views);
        } else {
            DrawScene(gl);
        }
        r.fullNeeded = false;
        r.damage = {};
        ++r.fullFrames;
        return false;
    }
    if (!r.damage.Empty()) {
        const PixelBox& d = r.damage;
        const PixelToGl m{m_halfWidth, m_halfHeight};
        gl.Enable(kGlScissorTest);
        // Canvas row y is window row h - 1 - y.
        gl.Scissor(d.x0, h - 1 - d.y1, d.x1 - d.x0 + 1, d.y1 - d.y0 + 1);
        gl.Clear(kGlColorBufferBit | kGlDepthBufferBit);
        if (m_bShowGrid)
            DrawGrid(gl, m, m_halfWidth, m_halfHeight);
        if (drawPrevious) {
            // Units that cannot reach the box are passed over with
            // comparisons alone; the others' boxes are computed.
            const auto previousMeeting = [prev, &d](int i) {
                return SegmentMayMeet(prev[i - 1], prev[i], d);
            };
            r.previous.Query(d, previousMeeting, r.unitSeen, NextStamp(r), r.units);
            for (const int i : r.units)
                DrawPreviousUnit(gl, m, prev, i);
        }
        if (sideViews)
            DrawSideViewsWithin(gl, m, views, d);
        const int reach = markers ? kMarkerReach : kLineReach;
        const auto currentMeeting = [pts, reach, &d](int i) {
            return PointMayMeet(pts[i], reach, d) ||
                   (i >= 1 && SegmentMayMeet(pts[i - 1], pts[i], d));
        };
        r.current.Query(d, currentMeeting, r.unitSeen, NextStamp(r), r.units);
        ChooseParts(*this, d, r);
        CullCovered(gl, *this, r);
        for (std::size_t k = 0; k < r.units.size(); ++k)
            DrawCurrentUnit(gl, *this, m, r.units[k], r.parts[k]);
        gl.Flush();
        gl.Disable(kGlScissorTest);
    }
    if (sideViews)
        r.sideViews->Keep(views);
    r.damage = {};
    ++r.partialFrames;
    return true;
}
