// SPDX-License-Identifier: MIT
// The view map: how canvas coordinates (those the point files store) land on
// the canvas's screen pixels under zoom and pan. One affine map, used by the
// drawing, the mouse rules and the retained canvas alike.
#pragma once

#include <string>

#include "editor/CurvePoint.h"

inline constexpr double kMinZoom = 1.0 / 16.0;
inline constexpr double kMaxZoom = 4096.0;
// The factor of one step in or out (a key, a wheel notch).
inline constexpr double kZoomStep = 2.0;
// The grid is left out while its lines would be closer than this on screen.
inline constexpr double kMinGridSpacing = 4.0;
// Screen pixels left around what a zoom to fit shows.
inline constexpr double kFitMargin = 20.0;

// screen = canvas * zoom + pan, in each axis. The identity map is 100 % with
// no pan; code that sees it takes the unmapped path, so that every value is
// the canvas value itself (not x * 1 + 0, which would turn -0.0 into 0.0).
struct ViewMap {
    double zoom = 1.0;
    double panX = 0.0;
    double panY = 0.0;

    bool IsIdentity() const noexcept { return zoom == 1.0 && panX == 0.0 && panY == 0.0; }

    double ScreenX(double x) const noexcept { return x * zoom + panX; }
    double ScreenY(double y) const noexcept { return y * zoom + panY; }
    CurvePoint ToScreen(CurvePoint p) const noexcept {
        return {ScreenX(p.x), ScreenY(p.y), p.bStatic};
    }
    double CanvasX(double sx) const noexcept { return (sx - panX) / zoom; }
    double CanvasY(double sy) const noexcept { return (sy - panY) / zoom; }

    bool operator==(const ViewMap&) const = default;
};

// The canvas coordinates under the client position (x, y), and the whole
// canvas coordinates a click there adds (truncated toward zero). Under the
// identity map both are (x, y) exactly.
CurvePoint ClientToCanvas(const ViewMap& map, int x, int y) noexcept;
PixelPos ClientToCanvasPixel(const ViewMap& map, int x, int y) noexcept;

// The map at `zoom` (clamped to kMinZoom .. kMaxZoom) that keeps the canvas
// point (cx, cy) where `map` shows it. A pan that comes out within rounding
// of a whole pixel is settled on it, so that zooming in and out again about
// the same point gives back the same map. A map whose pan would not be a
// number gives `map` itself.
ViewMap ZoomedAbout(const ViewMap& map, double zoom, double cx, double cy) noexcept;
// The map moved by (dx, dy) screen pixels (`map` itself where the pan would
// overflow).
ViewMap Panned(const ViewMap& map, double dx, double dy) noexcept;

// The canvas extent x0 .. x1, y0 .. y1 of what a zoom to fit shows; empty
// when nothing was added. Values that are not finite numbers are passed over.
struct CanvasExtent {
    double x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool empty = true;
    void Add(double x, double y) noexcept;
};
// The map that shows `extent` whole and centred on a width x height canvas
// with kFitMargin around it, at the largest zoom within range. An empty
// extent gives the identity map; a single point is centred at 100 %.
ViewMap FitMap(const CanvasExtent& extent, int width, int height) noexcept;

// The zoom as the status bar shows it: "400 %", "6.25 %".
std::string ZoomText(double zoom);
