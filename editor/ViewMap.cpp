// SPDX-License-Identifier: MIT
// The view map's conversions, zoom steps, fit and status text.
#include "editor/ViewMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

double ClampZoom(double z) noexcept {
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up at
    // kMinZoom.
    if (!(z >= kMinZoom))
        return kMinZoom;
    return std::min(z, kMaxZoom);
}

// A pan within rounding of a whole pixel is that pixel, so that zooming in
// and back out returns to the same map.
double Settle(double v) noexcept {
    const double r = std::round(v);
    // Rounding a tiny negative such as -1e-12 gives -0.0; adding 0.0 makes it plain 0.0.
    return std::abs(v - r) < 1e-9 ? r + 0.0 : v;
}

} // namespace

CurvePoint ClientToCanvas(const ViewMap& map, int x, int y) noexcept {
    if (map.IsIdentity())
        return {static_cast<double>(x), static_cast<double>(y), false};
    return {map.CanvasX(x), map.CanvasY(y), false};
}

PixelPos ClientToCanvasPixel(const ViewMap& map, int x, int y) noexcept {
    if (map.IsIdentity())
        return {x, y};
    return ToPixel(ClientToCanvas(map, x, y));
}

ViewMap ZoomedAbout(const ViewMap& map, double zoom, double cx, double cy) noexcept {
    const double z = ClampZoom(zoom);
    // The pan is solved from the clamped zoom, so the point stays put even at the limits. From the
    // identity map, cx = 100 at zoom 2 gives 100 - 200 = -100, and 100 * 2 - 100 is 100 again.
    const double sx = map.ScreenX(cx), sy = map.ScreenY(cy);
    ViewMap out{z, Settle(sx - cx * z), Settle(sy - cy * z)};
    if (!std::isfinite(out.panX) || !std::isfinite(out.panY))
        return map;
    return out;
}

ViewMap Panned(const ViewMap& map, double dx, double dy) noexcept {
    ViewMap out{map.zoom, map.panX + dx, map.panY + dy};
    if (!std::isfinite(out.panX) || !std::isfinite(out.panY))
        return map;
    out.panX = Settle(out.panX);
    out.panY = Settle(out.panY);
    return out;
}

void CanvasExtent::Add(double x, double y) noexcept {
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    // The first point replaces the initial bounds; merging with their 0 and -1 would stretch the
    // extent towards the origin.
    if (empty) {
        x0 = x1 = x;
        y0 = y1 = y;
        empty = false;
        return;
    }
    x0 = std::min(x0, x);
    x1 = std::max(x1, x);
    y0 = std::min(y0, y);
    y1 = std::max(y1, y);
}

ViewMap FitMap(const CanvasExtent& extent, int width, int height) noexcept {
    if (extent.empty || width <= 0 || height <= 0)
        return {};
    const double w = extent.x1 - extent.x0, h = extent.y1 - extent.y0;
    // A canvas no wider than both margins still gets one pixel of room, so the zoom stays
    // positive.
    const double roomW = std::max(1.0, width - 2.0 * kFitMargin);
    const double roomH = std::max(1.0, height - 2.0 * kFitMargin);
    double z = 1.0;
    // An axis without length sets no limit of its own. With 800 pixels of room, w = 200 and h = 0
    // give zoom 4.
    if (w > 0 || h > 0)
        z = std::min(w > 0 ? roomW / w : kMaxZoom, h > 0 ? roomH / h : kMaxZoom);
    z = ClampZoom(z);
    if (!std::isfinite(z))
        return {};
    // The extent's centre at the canvas's centre.
    const double cx = extent.x0 + w * 0.5, cy = extent.y0 + h * 0.5;
    ViewMap out{z, width * 0.5 - cx * z, height * 0.5 - cy * z};
    // An extent whose width overflows to infinity has an infinite centre and ends here.
    if (!std::isfinite(out.panX) || !std::isfinite(out.panY))
        return {};
    return out;
}

std::string ZoomText(double zoom) {
    const double percent = zoom * 100.0;
    char text[48];
    // Fractions show only below 100 %, to three significant digits: 0.125 gives "12.5 %".
    if (percent >= 100.0 || percent == std::round(percent))
        std::snprintf(text, sizeof text, "%.0f %%", std::round(percent));
    else
        std::snprintf(text, sizeof text, "%.3g %%", percent);
    return text;
}
