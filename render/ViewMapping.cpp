// SPDX-License-Identifier: MIT
// The scene's arrays mapped to screen pixels, the off-canvas cut, and the
// zoom to fit.
#include "render/ViewMapping.h"

#include <algorithm>
#include <cmath>

#include "render/SceneInput.h"
#include "render/SceneLayers.h"
#include "render/SceneList.h"
#include "render/SideViewDamage.h"

namespace {

// Turns the polygons, the preview and the comb from canvas coordinates into screen pixels for a
// zoomed frame. Side views are mapped into buffers that outlive the frame, and a computation that
// directly follows the one mapped last has only its changed spans redone. The polygons go into
// copies held by the scene list: UseScreenCopies sizes them, so it has to run before MapWholeScene
// writes through them. FitViewMap works the other way, measuring the unmapped picture to find the
// map that shows it whole.
template <class T> void Reserve(std::vector<T>& v, std::size_t n) {
    // Grown once to what the frames need, never shrunk: a paint allocates
    // nothing once the copies have their size.
    if (v.size() < n)
        v.resize(n);
}

// With n zero or less the loop never runs, so `in` may then be null; MapSideViews relies on this
// for absent arrays.
void MapPoints(const ViewMap& map, const CurvePoint* in, int n, CurvePoint* out) noexcept {
    const double z = map.zoom, px = map.panX, py = map.panY;
    for (int i = 0; i < n; ++i)
        out[i] = {in[i].x * z + px, in[i].y * z + py, in[i].bStatic};
}

// Takes whole arrays and a range, where MapPoints is handed pointers already moved to the span;
// either way record i lands in slot i.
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
    // The buffers and their serial stay as they were, so they still describe the last computation
    // that was really mapped.
    if (map.IsIdentity())
        return views;
    SideViewFrame out = views;
    const int points = views.points != nullptr ? std::max(views.count, 0) : 0;
    const int teeth = views.teeth != nullptr ? std::max(views.teethCount, 0) : 0;
    const SideViewChanges& c = views.changes;
    // Old records can be kept only if the buffers hold exactly the preceding computation, under
    // the same map and with the same counts. With serial 7 in the buffers, 8 maps just its spans;
    // 9 has skipped one and maps everything, and so does 7 again.
    const bool follows =
        c.known && buffers.serial != 0 && c.serial == buffers.serial + 1 && map == buffers.map &&
        points == buffers.pointCount && teeth == buffers.toothCount &&
        SpansWithin(c.points, c.pointSpans, points) && SpansWithin(c.teeth, c.toothSpans, teeth);
    Reserve(buffers.points, static_cast<std::size_t>(points));
    Reserve(buffers.teeth, static_cast<std::size_t>(teeth));
    if (follows) {
        // A span's hi is exclusive: {3, 6} maps three points into slots 3, 4 and 5.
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
    // The returned frame borrows the buffers' storage, so it holds only until a later call grows
    // or rewrites them. An empty array keeps the pointer it came with.
    if (points > 0)
        out.points = buffers.points.data();
    if (teeth > 0)
        out.teeth = buffers.teeth.data();
    return out;
}

void UseScreenCopies(const SceneInput& view, SceneList& list) {
    // A negative count is raised to 0 first, as the cast to size_t would turn it into a huge size.
    Reserve(list.screenCurrent, static_cast<std::size_t>(std::max(view.Model().m_nPoints, 0)));
    Reserve(list.screenPrevious, static_cast<std::size_t>(std::max(view.Model().m_nPrevPoints, 0)));
    // Colours are still looked up in the workspace's own points, while positions come from the
    // copies. The copies' pointers are taken after Reserve because growing a vector may move its
    // storage.
    list.colourPoints = view.Model().m_points.get();
    list.current = list.screenCurrent.data();
    list.previous = list.screenPrevious.data();
}

void MapWholeScene(const SceneInput& view, SceneList& list) {
    const ViewMap& map = list.view;
    MapPoints(map, view.Model().m_points.get(), view.Model().m_nPoints, list.screenCurrent.data());
    MapPoints(map, view.Model().m_prevPoints.get(), view.Model().m_nPrevPoints,
              list.screenPrevious.data());
    // The list holds half sizes: a halfWidth of 400 gives a cut 800 pixels wide.
    const CanvasCut cut{2.0 * static_cast<double>(list.halfWidth),
                        2.0 * static_cast<double>(list.halfHeight)};
    for (LayerUnits& layer : list.layers)
        if (const SceneLayer& row = LayerRow(layer.layer); row.narrow != nullptr)
            row.narrow(list, layer, cut);
}

void MapListedUnits(const SceneInput& view, SceneList& list) {
    for (const LayerUnits& layer : list.layers)
        if (const SceneLayer& row = LayerRow(layer.layer); row.mapListed != nullptr)
            row.mapListed(view, list, layer);
}

// The previous polygon is not measured. A tooth counts with both its foot and its tip, since
// either may be the outermost point.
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
