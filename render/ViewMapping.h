// SPDX-License-Identifier: MIT
// The view map applied to the scene: the polygons, the preview and the comb
// in screen pixels for the frame, the units left on the canvas, and the map
// that fits the picture to the canvas. At 100 % with no pan none of this
// runs: the scene lists the workspace's own arrays.
#pragma once

#include <vector>

#include "editor/ViewMap.h"
#include "render/CurvatureComb.h"
#include "render/Preview.h"

struct SceneInput;
struct SideViewState;
class CQuorvView;
struct SceneList;

// A unit whose pixels all lie farther than this beyond the canvas is left
// out of a zoomed frame (a marker reaches 4 pixels from its point, a line
// one pixel past its ends).
inline constexpr double kOffCanvasMargin = 8.0;

// Storage of the side views in screen pixels, kept from frame to frame, and
// what they were mapped from.
struct ScreenSideViews {
    std::vector<CurvePoint> points;
    std::vector<CombTooth> teeth;
    long long serial = 0; // the computation mapped last (0: none)
    ViewMap map;          // under this map
    int pointCount = 0;
    int toothCount = 0;
};

// The side views as `map` shows them, written to `buffers`; `views` itself
// under the identity map. A computation that names its changes against the
// one mapped last, under the same map, has only its spans mapped again.
SideViewFrame MapSideViews(const ViewMap& map, const SideViewFrame& views,
                           ScreenSideViews& buffers);

// Points the list's polygons at its screen copies, sized for the view's
// polygons (ListSceneLayers calls it under zoom).
void UseScreenCopies(const SceneInput& view, SceneList& list);
// Maps every point of both polygons and narrows each layer to the units that
// may light a pixel of the canvas.
void MapWholeScene(const SceneInput& view, SceneList& list);
// Maps the points the list's units of the polygons read: each listed unit's
// point and the one before it.
void MapListedUnits(const SceneInput& view, SceneList& list);

// The map that shows the polygon, the preview and the comb whole on the
// view's canvas (the identity map when there is nothing to show).
ViewMap FitViewMap(const SceneInput& view);
// Sets it and repaints.
void ZoomToFit(CQuorvView& view, SideViewState& sides);
