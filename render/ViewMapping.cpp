// SPDX-License-Identifier: MIT
// The scene's arrays mapped to screen pixels, the off-canvas cut, and the
// zoom to fit.
#include "render/ViewMapping.h"

#include <algorithm>
#include <cmath>

#include "render/SceneInput.h"
#include "render/SceneList.h"
#include "render/SideViewDamage.h"

namespace {

template <class T> void Reserve(std::vector<T>& v, std::size_t n) {
    // Grown once to what the frames need, never shrunk: a paint allocates
    // nothing once the copies have their size.
    if (v.size() < n)
        v.resize(n);
}

void MapPoints(const ViewMap& map, const CurvePoint* in, int n, CurvePoint* out) noexcept {
    const double z = map.zoom, px = map.panX, py = map.panY;
    for (int i = 0; i < n; ++i)
        out[i] = {in[i].x * z + px, in[i].y * z + py, in[i].bStatic};
}

// Whether a unit with the extent x0 .. x1, y0 .. y1 may light a pixel of a
// width x height canvas: false only when the extent is finite and lies
// wholly beyond the margin on one side.
struct CanvasCut {
    double width, height;
    bool MayShow(double x0, double x1, double y0, double y1) const noexcept {
        if (!std::isfinite(x0 + x1 + y0 + y1))
            return true;
        return !(x1 < -kOffCanvasMargin || x0 > width + kOffCanvasMargin ||
                 y1 < -kOffCanvasMargin || y0 > height + kOffCanvasMargin);
    }
    bool Segment(CurvePoint a, CurvePoint b) const noexcept {
        return MayShow(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y),
                       std::max(a.y, b.y));
    }
    bool Point(CurvePoint a) const noexcept { return MayShow(a.x, a.x, a.y, a.y); }
};

void Narrow(LayerUnits& layer, std::vector<int>& shown, auto&& mayShow) {
    shown.clear();
    const int size = layer.Size();
    for (int k = 0; k < size; ++k) {
        const int u = layer.Unit(k);
        if (mayShow(u))
            shown.push_back(u);
    }
    layer.units = shown.data();
    layer.count = static_cast<int>(shown.size());
    // A vector that never held a unit may have no storage, and no units
    // pointer reads as the whole range: an empty narrowing is the empty
    // range.
    if (shown.empty()) {
        layer.first = 0;
        layer.last = -1;
        layer.units = nullptr;
    }
}

void MapTeeth(const ViewMap& map, const CombTooth* in, int lo, int hi, CombTooth* out) noexcept {
    for (int i = lo; i < hi; ++i) {
        const CombTooth& s = in[i];
        // An inflection's mark keeps its length in screen pixels, as the
        // markers do.
        out[i] = {
            map.ScreenX(s.x), map.ScreenY(s.y), map.ScreenX(s.tipX), map.ScreenY(s.tipY), s.markX,
            s.markY,          s.line,           s.inflection};
    }
}

} // namespace

SideViewFrame MapSideViews(const ViewMap& map, const SideViewFrame& views,
                           ScreenSideViews& buffers) {
    if (map.IsIdentity())
        return views;
    SideViewFrame out = views;
    const int points = views.points != nullptr ? std::max(views.count, 0) : 0;
    const int teeth = views.teeth != nullptr ? std::max(views.teethCount, 0) : 0;
    const SideViewChanges& c = views.changes;
    const bool follows =
        c.known && buffers.serial != 0 && c.serial == buffers.serial + 1 && map == buffers.map &&
        points == buffers.pointCount && teeth == buffers.toothCount &&
        SpansWithin(c.points, c.pointSpans, points) && SpansWithin(c.teeth, c.toothSpans, teeth);
    Reserve(buffers.points, static_cast<std::size_t>(points));
    Reserve(buffers.teeth, static_cast<std::size_t>(teeth));
    if (follows) {
        for (int s = 0; s < c.pointSpans; ++s)
            MapPoints(map, views.points + c.points[s].lo, c.points[s].hi - c.points[s].lo,
                      buffers.points.data() + c.points[s].lo);
        for (int s = 0; s < c.toothSpans; ++s)
            MapTeeth(map, views.teeth, c.teeth[s].lo, c.teeth[s].hi, buffers.teeth.data());
    } else {
        MapPoints(map, views.points, points, buffers.points.data());
        MapTeeth(map, views.teeth, 0, teeth, buffers.teeth.data());
    }
    buffers.serial = c.serial;
    buffers.map = map;
    buffers.pointCount = points;
    buffers.toothCount = teeth;
    if (points > 0)
        out.points = buffers.points.data();
    if (teeth > 0)
        out.teeth = buffers.teeth.data();
    return out;
}

void UseScreenCopies(const SceneInput& view, SceneList& list) {
    Reserve(list.screenCurrent, static_cast<std::size_t>(std::max(view.Model().m_nPoints, 0)));
    Reserve(list.screenPrevious, static_cast<std::size_t>(std::max(view.Model().m_nPrevPoints, 0)));
    list.colourPoints = view.Model().m_points.get();
    list.current = list.screenCurrent.data();
    list.previous = list.screenPrevious.data();
}

void MapWholeScene(const SceneInput& view, SceneList& list) {
    const ViewMap& map = list.view;
    MapPoints(map, view.Model().m_points.get(), view.Model().m_nPoints, list.screenCurrent.data());
    MapPoints(map, view.Model().m_prevPoints.get(), view.Model().m_nPrevPoints,
              list.screenPrevious.data());
    const CanvasCut cut{2.0 * static_cast<double>(list.halfWidth),
                        2.0 * static_cast<double>(list.halfHeight)};
    for (LayerUnits& layer : list.layers) {
        switch (layer.layer) {
        case Layer::Grid:
            break;
        case Layer::Current: {
            const CurvePoint* p = list.current;
            Narrow(layer, list.shownCurrent, [&](int i) {
                return cut.Point(p[i]) || (i >= 1 && cut.Segment(p[i - 1], p[i]));
            });
            break;
        }
        case Layer::Previous: {
            const CurvePoint* p = list.previous;
            Narrow(layer, list.shownPrevious, [&](int i) { return cut.Segment(p[i - 1], p[i]); });
            break;
        }
        case Layer::Preview: {
            const CurvePoint* p = list.preview;
            Narrow(layer, list.shownPreview, [&](int i) { return cut.Segment(p[i - 1], p[i]); });
            break;
        }
        case Layer::Comb: {
            const CombTooth* t = list.teeth;
            const int count = list.teethCount;
            const auto tip = [t](int j) { return CurvePoint{t[j].tipX, t[j].tipY, false}; };
            Narrow(layer, list.shownComb, [&](int u) {
                if (u == count)
                    return cut.Segment(tip(count - 1), tip(0));
                return cut.Segment({t[u].x, t[u].y, false}, tip(u)) ||
                       (u >= 1 && cut.Segment(tip(u - 1), tip(u)));
            });
            break;
        }
        }
    }
}

void MapListedUnits(const SceneInput& view, SceneList& list) {
    const ViewMap& map = list.view;
    for (const LayerUnits& layer : list.layers) {
        const bool current = layer.layer == Layer::Current;
        if (!current && layer.layer != Layer::Previous)
            continue;
        const CurvePoint* in =
            current ? view.Model().m_points.get() : view.Model().m_prevPoints.get();
        CurvePoint* out = current ? list.screenCurrent.data() : list.screenPrevious.data();
        const int size = layer.Size();
        for (int k = 0; k < size; ++k) {
            const int i = layer.Unit(k);
            out[i] = map.ToScreen(in[i]);
            if (i >= 1)
                out[i - 1] = map.ToScreen(in[i - 1]);
        }
    }
}

ViewMap FitViewMap(const SceneInput& view) {
    CanvasExtent e;
    const CurvePoint* p = view.Model().m_points.get();
    for (int i = 0; i < view.Model().m_nPoints; ++i)
        e.Add(p[i].x, p[i].y);
    const SideViewFrame views = ComputeSideViews(view);
    for (int i = 0; views.points != nullptr && i < views.count; ++i)
        e.Add(views.points[i].x, views.points[i].y);
    for (int i = 0; views.teeth != nullptr && i < views.teethCount; ++i) {
        e.Add(views.teeth[i].x, views.teeth[i].y);
        e.Add(views.teeth[i].tipX, views.teeth[i].tipY);
    }
    const auto size = [](float half) { return static_cast<int>(2.0 * static_cast<double>(half)); };
    return FitMap(e, size(view.State().m_halfWidth), size(view.State().m_halfHeight));
}

void ZoomToFit(CQuorvView& view, SideViewState& sides) {
    view.SetViewMap(FitViewMap(SceneInput{view, sides}));
}
