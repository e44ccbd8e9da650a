// SPDX-License-Identifier: MIT
// Retained frames: the damage of mouse edits, the spatial index of the
// current and the previous polygon, and the scissored redraw of the damaged
// box.
#include "render/PartialRedraw.h"

#include <cmath>
#include <memory>
#include <new>

#include "editor/CQuorvView.h"
#include "render/CoverCuller.h"
#include "render/GlApi.h"
#include "render/PixelToGl.h"
#include "render/Preview.h"
#include "render/SceneList.h"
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

// The canvas widened by kIndexMargin: what the unit boxes are clamped to.
PixelBox Whole(int width, int height) noexcept {
    return {-kIndexMargin, -kIndexMargin, width - 1 + kIndexMargin, height - 1 + kIndexMargin};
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
    return Within(b, Whole(width, height));
}

// The pixels of the canvas itself, where damage is drawn.
PixelBox OnCanvas(const PixelBox& b, int width, int height) noexcept {
    return Within(b, {0, 0, width - 1, height - 1});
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
    std::vector<int> near; // the units UnitsNear found
    // The partial frame's scene: the units of each layer that may reach the
    // damage, and what the culling pass leaves of them.
    std::vector<int> currentUnits, previousUnits, previewUnits, combUnits;
    SceneList list;
    CoverCuller culler;
    SceneParts parts;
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

const std::vector<int>* CQuorvView::UnitsNear(int x, int y, int reach) const noexcept {
    if (!m_pRetained || !m_pRetained->current.valid)
        return nullptr;
    const int w = CanvasWidth(*this), h = CanvasHeight(*this);
    const PixelBox box{x - reach, y - reach, x + reach, y + reach};
    const PixelBox listed = Whole(w, h);
    if (box.x0 < listed.x0 || box.y0 < listed.y0 || box.x1 > listed.x1 || box.y1 > listed.y1)
        return nullptr;
    RetainedFrame& r = *m_pRetained;
    const int n = m_nPoints;
    try {
        r.current.Query(
            box, [n](int u) { return u < n; }, r.near);
    } catch (const std::bad_alloc&) {
        return nullptr; // the searches look at every point instead
    }
    return &r.near;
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
        r.damage.Add(OnCanvas(b, w, h));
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
        r.damage.Add(OnCanvas(b, w, h));
        if (r.current.valid)
            r.current.Insert(i, b);
    }
}

namespace {

// The device pixels a damaged box of canvas pixels covers, at dw / w device
// pixels to a canvas pixel across and dh / h down, as a scissor box (window
// rows count upwards); and the canvas box whose units can touch them.
struct DeviceDamage {
    int x = 0, y = 0, width = 0, height = 0; // the scissor box
    PixelBox query;
};

DeviceDamage ToDevice(const PixelBox& d, int w, int h, int dw, int dh) {
    DeviceDamage out;
    if (dw == w && dh == h) {
        out = {d.x0, h - 1 - d.y1, d.x1 - d.x0 + 1, d.y1 - d.y0 + 1, d};
        return out;
    }
    const double sx = static_cast<double>(dw) / w, sy = static_cast<double>(dh) / h;
    const int x0 = std::max(0, static_cast<int>(std::floor(d.x0 * sx)));
    const int x1 = std::min(dw - 1, static_cast<int>(std::ceil((d.x1 + 1) * sx)) - 1);
    const int r0 = std::max(0, static_cast<int>(std::floor(d.y0 * sy)));
    const int r1 = std::min(dh - 1, static_cast<int>(std::ceil((d.y1 + 1) * sy)) - 1);
    out = {x0, dh - 1 - r1, x1 - x0 + 1, r1 - r0 + 1, {}};
    // Those device pixels lie within a canvas pixel of the box.
    out.query = OnCanvas({d.x0 - 1, d.y0 - 1, d.x1 + 1, d.y1 + 1}, w, h);
    return out;
}

} // namespace

bool CQuorvView::DrawRetained(GlApi& gl, bool frameKept, int deviceWidth, int deviceHeight) {
    if (!m_pRetained)
        m_pRetained.reset(new RetainedFrame);
    RetainedFrame& r = *m_pRetained;
    const int w = CanvasWidth(*this), h = CanvasHeight(*this);
    const int dw = deviceWidth > 0 ? deviceWidth : w, dh = deviceHeight > 0 ? deviceHeight : h;
    // The boxes are conservative for lines one device pixel wide only when
    // a device pixel is no larger than a canvas pixel.
    const bool hasArea = w > 0 && h > 0 && dw >= w && dh >= h;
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
        const DeviceDamage device = ToDevice(r.damage, w, h, dw, dh);
        const PixelBox& d = device.query;
        gl.Enable(kGlScissorTest);
        gl.Scissor(device.x, device.y, device.width, device.height);
        gl.Clear(kGlColorBufferBit | kGlDepthBufferBit);
        // The scene's list, each layer narrowed to the units that may reach
        // the box (the grid is drawn whole, under the scissor). Units that
        // cannot reach it are passed over with comparisons alone.
        SceneList& list = r.list;
        ListWholeScene(*this, sideViews ? &views : nullptr, list);
        if (sideViews)
            ListSideViewsWithin(views, d, r.previewUnits, r.combUnits);
        const int reach = markers ? kMarkerReach : kLineReach;
        for (LayerUnits& layer : list.layers) {
            const std::vector<int>* units = nullptr;
            switch (layer.layer) {
            case Layer::Grid:
                continue;
            case Layer::Previous:
                r.previous.Query(
                    d, [prev, &d](int i) { return SegmentMayMeet(prev[i - 1], prev[i], d); },
                    r.previousUnits);
                units = &r.previousUnits;
                break;
            case Layer::Preview:
                units = &r.previewUnits;
                break;
            case Layer::Comb:
                units = &r.combUnits;
                break;
            case Layer::Current:
                r.current.Query(
                    d,
                    [pts, reach, &d](int i) {
                        return PointMayMeet(pts[i], reach, d) ||
                               (i >= 1 && SegmentMayMeet(pts[i - 1], pts[i], d));
                    },
                    r.currentUnits);
                units = &r.currentUnits;
                break;
            }
            layer.units = units->data();
            layer.count = static_cast<int>(units->size());
        }
        const std::optional<CullViewport> cull = gl.CullingViewport();
        if (cull)
            r.culler.Run(list, *cull, r.parts);
        DrawSceneList(gl, list, cull ? &r.parts : nullptr);
        gl.Flush();
        gl.Disable(kGlScissorTest);
    }
    if (sideViews)
        r.sideViews->Keep(views);
    r.damage = {};
    ++r.partialFrames;
    return true;
}
