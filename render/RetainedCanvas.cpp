// SPDX-License-Identifier: MIT
// The retained canvas: the damage of mouse edits, the spatial index of the
// current and the previous polygon, and the scissored redraw of the damaged
// box.
#include "render/RetainedCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "editor/CQuorvView.h"
#include "render/GlApi.h"
#include "render/MarkerCulling.h"
#include "render/PartialRedraw.h"
#include "render/PixelToGl.h"
#include "render/Preview.h"
#include "render/SceneParts.h"
#include "render/SideViewDamage.h"

namespace {

// A damaged box above this share of the canvas is painted whole.
constexpr long long kMaxDamageShare = 4; // one quarter

} // namespace

// What a retained frame keeps between paints.
class RetainedFrame {
  public:
    bool frameKept = false;   // the host's frame buffer holds the last frame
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
    std::vector<int> near;           // the units UnitsNear found
    std::vector<std::uint8_t> parts; // what to draw of each queried unit
    std::vector<std::uint8_t> seen;  // circles met, per pixel and colour
    // What the frame shows of the preview and the comb; only while one is on.
    std::unique_ptr<SideViewHistory> sideViews;
};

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

// Which circles of the queried units of the current polygon to draw: those
// left in by the culling below, but a circle that a later queried unit draws
// too, identically (same centre pixel, same colour), is left to that one,
// which covers it exactly.
void ChooseParts(const CQuorvView& v, const PixelBox& box, RetainedFrame& r) {
    if (!v.m_bShowMarkers)
        return;
    // Circles centred within kMarkerReach of the box, one bit per colour.
    const int x0 = box.x0 - kMarkerReach, y0 = box.y0 - kMarkerReach;
    const int w = box.x1 - box.x0 + 1 + 2 * kMarkerReach;
    const int h = box.y1 - box.y0 + 1 + 2 * kMarkerReach;
    r.seen.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    const CurvePoint* pts = v.m_points.get();
    for (std::size_t k = r.units.size(); k-- > 0;) {
        if ((r.parts[k] & kDrawCircle) == 0)
            continue;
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
            r.parts[k] = static_cast<std::uint8_t>(r.parts[k] & ~kDrawCircle);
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
    constexpr std::uint8_t kAll = kDrawSegment | kDrawSquare | kDrawCircle | kDrawPoint;
    r.parts.assign(r.units.size(), kAll);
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
                r.parts[j] = keep;
            }
        }
        first = k;
    }
}

} // namespace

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

RetainedCanvas::RetainedCanvas(CQuorvView& view)
    : m_view(view), m_frame(std::make_unique<RetainedFrame>()) {
    m_view.SetEditObserver(this);
}

RetainedCanvas::~RetainedCanvas() {
    m_view.SetEditObserver(nullptr);
}

void RetainedCanvas::FrameLost() noexcept {
    m_frame->frameKept = false;
}

void RetainedCanvas::Invalidate() noexcept {
    RetainedFrame& r = *m_frame;
    r.fullNeeded = true;
    r.damage = {};
    r.indexFailed = false;
    r.current.valid = false;
    r.previous.valid = false;
}

void RetainedCanvas::EverythingChanged() {
    Invalidate();
}

long long RetainedCanvas::PartialFrames() const noexcept {
    return m_frame->partialFrames;
}

long long RetainedCanvas::FullFrames() const noexcept {
    return m_frame->fullFrames;
}

const std::vector<int>* RetainedCanvas::UnitsNear(const CQuorvView& view, int x, int y, int reach) {
    RetainedFrame& r = *m_frame;
    if (!r.current.valid)
        return nullptr;
    const int w = CanvasWidth(view), h = CanvasHeight(view);
    const PixelBox listed = IndexedArea(w, h);
    // The square is compared in long long: a click near the limits of int
    // has its square beyond them, and is then far off the canvas.
    const long long x0 = static_cast<long long>(x) - reach, x1 = static_cast<long long>(x) + reach;
    const long long y0 = static_cast<long long>(y) - reach, y1 = static_cast<long long>(y) + reach;
    if (x0 < listed.x0 || y0 < listed.y0 || x1 > listed.x1 || y1 > listed.y1)
        return nullptr;
    const PixelBox box{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                       static_cast<int>(y1)};
    const int n = view.m_nPoints;
    try {
        r.current.Query(
            box, [n](int u) { return u < n; }, r.near);
    } catch (const std::bad_alloc&) {
        return nullptr; // the searches look at every point instead
    }
    return &r.near;
}

void RetainedCanvas::UnitsChanging(const CQuorvView& view, int lo, int hi) {
    RetainedFrame& r = *m_frame;
    r.editLo = lo;
    r.editHi = hi;
    if (r.fullNeeded) {
        Invalidate();
        return;
    }
    const int w = CanvasWidth(view), h = CanvasHeight(view);
    for (int i = r.editLo; i <= r.editHi; ++i) {
        const PixelBox b = CurrentUnitBox(view.m_points.get(), i, view.m_bShowMarkers, w, h);
        r.damage.Add(OnCanvas(b, w, h));
        if (r.current.valid)
            r.current.Remove(i, b);
    }
}

void RetainedCanvas::UnitsChanged(const CQuorvView& view, int delta) {
    RetainedFrame& r = *m_frame;
    if (r.fullNeeded)
        return;
    const int w = CanvasWidth(view), h = CanvasHeight(view);
    if (r.current.valid)
        r.current.Shift(r.editHi, delta);
    const int hi = std::min(r.editHi + delta, view.m_nPoints - 1);
    for (int i = r.editLo; i <= hi; ++i) {
        const PixelBox b = CurrentUnitBox(view.m_points.get(), i, view.m_bShowMarkers, w, h);
        r.damage.Add(OnCanvas(b, w, h));
        if (r.current.valid)
            r.current.Insert(i, b);
    }
}

bool RetainedCanvas::Draw(GlApi& gl, int deviceWidth, int deviceHeight) {
    RetainedFrame& r = *m_frame;
    const CQuorvView& v = m_view;
    const int w = CanvasWidth(v), h = CanvasHeight(v);
    const int dw = deviceWidth > 0 ? deviceWidth : w, dh = deviceHeight > 0 ? deviceHeight : h;
    // The boxes are conservative for lines one device pixel wide only when
    // a device pixel is no larger than a canvas pixel.
    const bool hasArea = w > 0 && h > 0 && dw >= w && dh >= h;
    bool partial = hasArea && r.frameKept && !r.fullNeeded && !r.indexFailed;
    r.frameKept = true;

    // The preview and the comb are computed once, for whichever frame this
    // becomes; what changed in them since the last frame is damage too.
    const bool sideViews = hasArea && SideViewsOn(v);
    SideViewFrame views;
    if (sideViews) {
        views = ComputeSideViews(v);
        if (!r.sideViews)
            r.sideViews = std::make_unique<SideViewHistory>();
        if (partial && !r.sideViews->AddDamage(views, w, h, r.damage))
            partial = false;
    } else {
        r.sideViews.reset();
    }
    partial = partial && r.damage.Area() * kMaxDamageShare <= static_cast<long long>(w) * h;

    const CurvePoint* pts = v.m_points.get();
    const CurvePoint* prev = v.m_prevPoints.get();
    const bool markers = v.m_bShowMarkers;
    const auto currentBox = [pts, markers, w, h](int i) {
        return CurrentUnitBox(pts, i, markers, w, h);
    };
    const auto previousBox = [prev, w, h](int i) { return PreviousUnitBox(prev, i, w, h); };
    const bool drawPrevious = v.m_bShowPrevious && v.m_nPrevPoints > 1;

    if (partial && !r.damage.Empty()) {
        // The indexes are built on the first partial frame after a change
        // that was not a mouse edit, then follow the edits.
        if (!r.current.valid && !r.current.Build(0, v.m_nPoints, w, h, currentBox))
            r.indexFailed = true;
        if (drawPrevious && !r.previous.valid &&
            !r.previous.Build(1, v.m_nPrevPoints, w, h, previousBox))
            r.indexFailed = true;
        partial = !r.indexFailed;
    }
    if (!partial) {
        if (sideViews) {
            DrawSceneWithSideViews(gl, v, views);
            r.sideViews->Keep(views);
        } else {
            v.DrawScene(gl);
        }
        r.fullNeeded = false;
        r.damage = {};
        ++r.fullFrames;
        return false;
    }
    if (!r.damage.Empty())
        DrawDamage(gl, w, h, dw, dh, drawPrevious, sideViews, views);
    if (sideViews)
        r.sideViews->Keep(views);
    r.damage = {};
    ++r.partialFrames;
    return true;
}

void RetainedCanvas::DrawDamage(GlApi& gl, int w, int h, int dw, int dh, bool drawPrevious,
                                bool sideViews, const SideViewFrame& views) {
    RetainedFrame& r = *m_frame;
    const CQuorvView& v = m_view;
    const CurvePoint* pts = v.m_points.get();
    const CurvePoint* prev = v.m_prevPoints.get();
    const bool markers = v.m_bShowMarkers;
    const DeviceDamage device = ToDevice(r.damage, w, h, dw, dh);
    const PixelBox& d = device.query;
    const PixelToGl m{v.m_halfWidth, v.m_halfHeight};
    gl.Enable(kGlScissorTest);
    gl.Scissor(device.x, device.y, device.width, device.height);
    gl.Clear(kGlColorBufferBit | kGlDepthBufferBit);
    if (v.m_bShowGrid)
        DrawGrid(gl, m, v.m_halfWidth, v.m_halfHeight);
    if (drawPrevious) {
        // Units that cannot reach the box are passed over with
        // comparisons alone; the others' boxes are computed.
        const auto previousMeeting = [prev, &d](int i) {
            return SegmentMayMeet(prev[i - 1], prev[i], d);
        };
        r.previous.Query(d, previousMeeting, r.units);
        for (const int i : r.units)
            DrawPreviousUnit(gl, m, prev, i);
    }
    if (sideViews)
        DrawSideViewsWithin(gl, m, views, d);
    const int reach = markers ? kMarkerReach : kLineReach;
    const auto currentMeeting = [pts, reach, &d](int i) {
        return PointMayMeet(pts[i], reach, d) || (i >= 1 && SegmentMayMeet(pts[i - 1], pts[i], d));
    };
    r.current.Query(d, currentMeeting, r.units);
    CullCovered(gl, v, r);
    ChooseParts(v, d, r);
    for (std::size_t k = 0; k < r.units.size(); ++k)
        DrawCurrentUnit(gl, v, m, r.units[k], r.parts[k]);
    gl.Flush();
    gl.Disable(kGlScissorTest);
}
