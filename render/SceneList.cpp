// SPDX-License-Identifier: MIT
// The scene list of a whole frame, and its drawing: each layer by its row
// (render/SceneLayers.h).
#include "render/SceneList.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "render/CurvatureComb.h"
#include "render/GlApi.h"
#include "render/Preview.h"
#include "render/SceneInput.h"
#include "render/SceneLayers.h"
#include "render/ViewMapping.h"

// The ends are matched with PointsEqual, not by index, and the first match wins: when the last
// point equals the first, i = n - 1 gives First, not Last. A static point is Static wherever it
// lies. Needs n >= 1 and i within 0 .. n - 1.
MarkerColour MarkerColourOf(const CurvePoint* pts, int n, int i) noexcept {
    const CurvePoint p = pts[i];
    if (p.bStatic)
        return MarkerColour::Static;
    if (PointsEqual(p, pts[0]))
        return MarkerColour::First;
    if (PointsEqual(p, pts[n - 1]))
        return MarkerColour::Last;
    return MarkerColour::Other;
}

void DrawCircleSegments(GlApi& gl, const PixelToGl& m, int cx, int cy, double r,
                        std::uint32_t segments) {
    gl.Begin(kGlLines);
    int k = 0;
    TraceCircle(m, cx, cy, r, [&](float x0, float y0, float x1, float y1) {
        // Shifting a 32-bit mask by 32 or more is undefined, so segments past bit 31 are drawn
        // unasked. A mask of 0x5 draws segments 0 and 2 and skips 1 and 3 to 31.
        if (k >= 32 || ((segments >> k) & 1u) != 0) {
            gl.Vertex2f(x0, y0);
            gl.Vertex2f(x1, y1);
        }
        // Counts skipped segments too, keeping k in step with the mask's bits.
        ++k;
    });
    gl.End();
}

void ListSceneLayers(const SceneInput& view, const SideViewFrame* views, SceneList& list) {
    list.map = PixelToGl{view.State().m_halfWidth, view.State().m_halfHeight};
    list.halfWidth = view.State().m_halfWidth;
    list.halfHeight = view.State().m_halfHeight;
    list.markers = view.State().m_bShowMarkers;
    // Borrowed from the workspace, not copied: the list is stale once these arrays are replaced.
    list.current = view.Model().m_points.get();
    list.currentCount = view.Model().m_nPoints;
    list.previous = view.Model().m_prevPoints.get();
    list.colourPoints = list.current;
    list.view = view.Map();
    // The list is reused between frames, so a side view no longer shown must not leave its old
    // pointers behind.
    list.preview = nullptr;
    list.teeth = nullptr;
    list.teethCount = 0;
    list.layers.clear();
    for (const SceneLayer* layer : SceneLayers())
        layer->list(view, views, list);
    if (!list.view.IsIdentity())
        UseScreenCopies(view, list);
}

void ListWholeScene(const SceneInput& view, const SideViewFrame* views, SceneList& list) {
    ListSceneLayers(view, views, list);
    if (!list.view.IsIdentity())
        MapWholeScene(view, list);
}

void DrawSceneList(GlApi& gl, const SceneList& list, const SceneParts* hidden) {
    // The entry index e also selects the row of hidden->parts, so `hidden` must come from this
    // same list, with its layers unchanged since.
    for (std::size_t e = 0; e < list.layers.size(); ++e) {
        const LayerUnits& layer = list.layers[e];
        LayerRow(layer.layer).draw(gl, list, layer, hidden, e);
    }
}
