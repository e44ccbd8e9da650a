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
#include "render/CoverCuller.h"
#include "render/GlApi.h"
#include "render/PartialRedraw.h"
#include "render/PixelToGl.h"
#include "render/Preview.h"
#include "render/Scene.h"
#include "render/SceneLayers.h"
#include "render/SceneList.h"
#include "render/SideViewDamage.h"
#include "render/ViewMapping.h"

namespace {

// Damage above this share of the canvas (its boxes' areas summed) is painted
// whole.
constexpr long long kMaxDamageShare = 4; // one quarter

} // namespace

// What a retained frame keeps between paints.
class RetainedFrame {
  public:
    bool frameKept = false;   // the host's frame buffer holds the last frame
    bool fullNeeded = true;   // the next frame is painted whole
    DamageRegion damage;      // pixels the mouse edits since the last frame changed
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
    ViewMap sideViewMap;             // the map the kept side views were drawn under
    ScreenSideViews screenSideViews; // the side views in screen pixels, under zoom
};

namespace {

int CanvasWidth(const CQuorvView& v) {
    return static_cast<int>(2.0 * static_cast<double>(v.State().m_halfWidth));
}
int CanvasHeight(const CQuorvView& v) {
    return static_cast<int>(2.0 * static_cast<double>(v.State().m_halfHeight));
}

bool SideViewsOn(const SideViewState& s) {
    return s.m_nPreviewScheme != kPreviewNone || s.m_bShowComb;
}

// Under zoom most of a polygon may lie far off the canvas, where a unit's
// box would be the whole canvas (render/PartialRedraw.h). A unit whose
// finite extent lies more than this beyond the canvas on one side lights no
// pixel and is out of reach of every click the index answers for (within
// kIndexMargin of the canvas, reach kIndexMargin): it gets no box.
constexpr double kBeyondIndex = 4.0 * kIndexMargin;

bool WhollyBeyond(CurvePoint a, CurvePoint b, int w, int h) noexcept {
    if (!std::isfinite(a.x + a.y + b.x + b.y))
        return false;
    return std::max(a.x, b.x) < -kBeyondIndex || std::min(a.x, b.x) > w + kBeyondIndex ||
           std::max(a.y, b.y) < -kBeyondIndex || std::min(a.y, b.y) > h + kBeyondIndex;
}

// The boxes, the index and the damage are in screen pixels: under zoom a
// unit's points are mapped before their box is taken.
PixelBox CurrentBox(const ViewMap& map, const CurvePoint* pts, int i, bool markers, int w, int h) {
    if (map.IsIdentity())
        return CurrentUnitBox(pts, i, markers, w, h);
    const CurvePoint p = map.ToScreen(pts[i]);
    const CurvePoint two[2] = {i >= 1 ? map.ToScreen(pts[i - 1]) : p, p};
    if (WhollyBeyond(two[0], two[1], w, h))
        return {};
    return i >= 1 ? CurrentUnitBox(two, 1, markers, w, h)
                  : CurrentUnitBox(two + 1, 0, markers, w, h);
}

PixelBox PreviousBox(const ViewMap& map, const CurvePoint* prev, int i, int w, int h) {
    if (map.IsIdentity())
        return PreviousUnitBox(prev, i, w, h);
    const CurvePoint a = map.ToScreen(prev[i - 1]), b = map.ToScreen(prev[i]);
    if (WhollyBeyond(a, b, w, h))
        return {};
    return SegmentBox(a, b, w, h);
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

RetainedCanvas::RetainedCanvas(CQuorvView& view, SideViewState& sides)
    : m_view(view), m_sides(sides), m_frame(std::make_unique<RetainedFrame>()) {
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
    r.damage.Clear();
    r.indexFailed = false;
    r.current.valid = false;
    r.previous.valid = false;
    // The kept side views are compared with the next ones rather than
    // followed by their spans.
    if (r.sideViews)
        r.sideViews->Forget();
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
    const int n = view.Model().m_nPoints;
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
        const PixelBox b = CurrentBox(view.Map(), view.Model().m_points.get(), i,
                                      view.State().m_bShowMarkers, w, h);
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
    const int hi = std::min(r.editHi + delta, view.Model().m_nPoints - 1);
    for (int i = r.editLo; i <= hi; ++i) {
        const PixelBox b = CurrentBox(view.Map(), view.Model().m_points.get(), i,
                                      view.State().m_bShowMarkers, w, h);
        r.damage.Add(OnCanvas(b, w, h));
        if (r.current.valid)
            r.current.Insert(i, b);
    }
}

bool RetainedCanvas::Draw(GlApi& gl, int deviceWidth, int deviceHeight) {
    RetainedFrame& r = *m_frame;
    const CQuorvView& v = m_view;
    const SceneInput scene{m_view, m_sides};
    const int w = CanvasWidth(v), h = CanvasHeight(v);
    const int dw = deviceWidth > 0 ? deviceWidth : w, dh = deviceHeight > 0 ? deviceHeight : h;
    // The boxes are conservative for lines one device pixel wide only when
    // a device pixel is no larger than a canvas pixel.
    const bool hasArea = w > 0 && h > 0 && dw >= w && dh >= h;
    bool partial = hasArea && r.frameKept && !r.fullNeeded && !r.indexFailed;
    r.frameKept = true;

    // The preview and the comb are computed once, for whichever frame this
    // becomes; what changed in them since the last frame is damage too.
    const bool sideViews = hasArea && SideViewsOn(m_sides);
    SideViewFrame views;
    if (sideViews) {
        views = MapSideViews(v.Map(), ComputeSideViews(scene), r.screenSideViews);
        if (!r.sideViews)
            r.sideViews = std::make_unique<SideViewHistory>();
        // The kept copy is in the screen pixels of the map it was drawn under.
        if (!(v.Map() == r.sideViewMap)) {
            r.sideViews->Forget();
            r.sideViewMap = v.Map();
        }
        if (partial && !r.sideViews->AddDamage(views, w, h, r.damage))
            partial = false;
    } else {
        r.sideViews.reset();
    }
    partial = partial && r.damage.Area() * kMaxDamageShare <= static_cast<long long>(w) * h;

    const CurvePoint* pts = v.Model().m_points.get();
    const CurvePoint* prev = v.Model().m_prevPoints.get();
    const bool markers = v.State().m_bShowMarkers;
    const ViewMap& map = v.Map();
    const auto currentBox = [&map, pts, markers, w, h](int i) {
        return CurrentBox(map, pts, i, markers, w, h);
    };
    const auto previousBox = [&map, prev, w, h](int i) { return PreviousBox(map, prev, i, w, h); };
    const bool drawPrevious = v.State().m_bShowPrevious && v.Model().m_nPrevPoints > 1;

    if (partial && !r.damage.Empty()) {
        // The indexes are built on the first partial frame after a change
        // that was not a mouse edit, then follow the edits.
        if (!r.current.valid && !r.current.Build(0, v.Model().m_nPoints, w, h, currentBox))
            r.indexFailed = true;
        if (drawPrevious && !r.previous.valid &&
            !r.previous.Build(1, v.Model().m_nPrevPoints, w, h, previousBox))
            r.indexFailed = true;
        partial = !r.indexFailed;
    }
    if (!partial) {
        if (sideViews) {
            DrawSceneWithSideViews(gl, scene, views);
            r.sideViews->Keep(views);
        } else {
            DrawScene(gl, scene);
        }
        r.fullNeeded = false;
        r.damage.Clear();
        ++r.fullFrames;
        return false;
    }
    if (!r.damage.Empty()) {
        gl.Enable(kGlScissorTest);
        for (const PixelBox& box : r.damage.Boxes())
            DrawDamage(gl, box, w, h, dw, dh, sideViews, views);
        gl.Flush();
        gl.Disable(kGlScissorTest);
    }
    if (sideViews)
        r.sideViews->Keep(views);
    r.damage.Clear();
    ++r.partialFrames;
    return true;
}

void RetainedCanvas::DrawDamage(GlApi& gl, const PixelBox& box, int w, int h, int dw, int dh,
                                bool sideViews, const SideViewFrame& views) {
    RetainedFrame& r = *m_frame;
    const CQuorvView& v = m_view;
    const SceneInput scene{m_view, m_sides};
    const CurvePoint* pts = v.Model().m_points.get();
    const CurvePoint* prev = v.Model().m_prevPoints.get();
    const bool markers = v.State().m_bShowMarkers;
    const DeviceDamage device = ToDevice(box, w, h, dw, dh);
    const PixelBox& d = device.query;
    gl.Scissor(device.x, device.y, device.width, device.height);
    gl.Clear(kGlColorBufferBit | kGlDepthBufferBit);
    // The scene's list, each layer narrowed to the units that may reach the
    // box (the grid is drawn whole, under the scissor). Units that cannot
    // reach it are passed over with comparisons alone.
    SceneList& list = r.list;
    ListSceneLayers(scene, sideViews ? &views : nullptr, list);
    if (sideViews)
        r.sideViews->ListWithin(views, d, w, h, r.previewUnits, r.combUnits);
    const int reach = markers ? kMarkerReach : kLineReach;
    // Under zoom the polygons' points are compared where the canvas shows them.
    const ViewMap& map = v.Map();
    const bool zoomed = !map.IsIdentity();
    PartialQuery query{d,
                       reach,
                       map,
                       pts,
                       prev,
                       r.current,
                       r.previous,
                       r.currentUnits,
                       r.previousUnits,
                       r.previewUnits,
                       r.combUnits};
    // The grid is drawn whole, under the scissor.
    for (LayerUnits& layer : list.layers) {
        const SceneLayer& row = LayerRow(layer.layer);
        if (row.near == nullptr)
            continue;
        const std::vector<int>* units = row.near(query);
        layer.units = units->data();
        layer.count = static_cast<int>(units->size());
    }
    if (zoomed)
        MapListedUnits(scene, list);
    const std::optional<CullViewport> cull = gl.CullingViewport();
    // Only the scissor box is drawn: what lies outside it counts as covered.
    const CullClip clip{device.x, device.y, static_cast<long long>(device.x) + device.width - 1,
                        static_cast<long long>(device.y) + device.height - 1};
    if (cull)
        r.culler.Run(list, *cull, r.parts, &clip);
    DrawSceneList(gl, list, cull ? &r.parts : nullptr);
}
