// SPDX-License-Identifier: MIT
// The scene of the canvas: grid, previous polygon, current polygon and its
// markers, drawn through the GL interface in a fixed order on every paint.
#include <cmath>

#include "editor/CQuorvView.h"
#include "render/GlApi.h"
#include "render/MarkerCulling.h"
#include "render/PixelToGl.h"
#include "render/Preview.h"
#include "render/SceneParts.h"

namespace {

// Single-precision colour components with the exact bit patterns the scene
// uses (0.1f is 0x3DCCCCCD, 0.3f is 0x3E99999A).
constexpr float kTenth = 0.1f;
constexpr float kGrey = 0.3f;

constexpr int kGridStep = 10;

} // namespace

void CQuorvView::OnSize(GlApi& gl, int cx, int cy) {
    // Called only once the canvas's context is current.
    gl.LoadIdentity();
    gl.Viewport(0, 0, cx, cy);
    m_halfWidth = static_cast<float>(cx * 0.5);
    m_halfHeight = static_cast<float>(cy * 0.5);
    if (m_pObserver)
        m_pObserver->EverythingChanged();
}

void CQuorvView::OnDraw(GlApi& gl) const {
    // Binding, swapping and releasing the context belong to the window layer
    // that calls this with the context current.
    DrawScene(gl);
}

void CQuorvView::DrawCircle(GlApi& gl, int cx, int cy, double r) const {
    const PixelToGl m{m_halfWidth, m_halfHeight};
    gl.Begin(kGlLines);
    TraceCircle(m, cx, cy, r, [&gl](float x0, float y0, float x1, float y1) {
        gl.Vertex2f(x0, y0);
        gl.Vertex2f(x1, y1);
    });
    gl.End();
}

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

void DrawGrid(GlApi& gl, const PixelToGl& m, float halfWidth, float halfHeight) {
    const long long xBound = 2LL * static_cast<long long>(std::trunc(halfWidth));
    const long long yBound = 2LL * static_cast<long long>(std::trunc(halfHeight));
    gl.Color3f(kTenth, kTenth, kTenth);
    gl.Begin(kGlLines);
    for (long long i = 0; i < xBound; i += kGridStep) {
        const float x = m.X(static_cast<double>(i));
        gl.Vertex2f(x, -1.0f);
        gl.Vertex2f(x, 1.0f);
    }
    for (long long j = 0; j < yBound; j += kGridStep) {
        const float y = m.Y(static_cast<double>(j));
        gl.Vertex2f(-1.0f, y);
        gl.Vertex2f(1.0f, y);
    }
    gl.End();
}

void DrawPreviousUnit(GlApi& gl, const PixelToGl& m, const CurvePoint* prev, int i) {
    gl.Color3f(kGrey, kGrey, kGrey);
    gl.Begin(kGlLines);
    gl.Vertex2f(m.X(prev[i - 1].x), m.Y(prev[i - 1].y));
    gl.Vertex2f(m.X(prev[i].x), m.Y(prev[i].y));
    gl.End();
    gl.Color3f(1.0f, 1.0f, 1.0f);
    gl.Begin(kGlPoints);
    gl.Vertex2f(m.X(prev[i].x), m.Y(prev[i].y));
    gl.End();
}

void DrawCurrentUnit(GlApi& gl, const CQuorvView& view, const PixelToGl& m, int i,
                     std::uint8_t parts) {
    // Every part sets its colour just before it is drawn, so a unit whose
    // parts are all covered issues no call at all.
    if (parts == 0)
        return;
    const CurvePoint* pts = view.m_points.get();
    const int n = view.m_nPoints;
    const CurvePoint p = pts[i];
    const float px = m.X(p.x);
    const float py = m.Y(p.y);
    if (i >= 1) {
        gl.Color3f(0.5f, 1.0f, 0.5f);
        if ((parts & kDrawSegment) != 0) {
            gl.Begin(kGlLines);
            gl.Vertex2f(m.X(pts[i - 1].x), m.Y(pts[i - 1].y));
            gl.Vertex2f(px, py);
            gl.End();
        }
    }
    if (view.m_bShowMarkers) {
        if (PointsEqual(p, pts[0]))
            gl.Color3f(1.0f, 1.0f, kTenth);
        else if (PointsEqual(p, pts[n - 1]))
            gl.Color3f(kTenth, kTenth, 1.0f);
        else
            gl.Color3f(1.0f, kTenth, kTenth);
        if (p.bStatic)
            gl.Color3f(1.0f, 1.0f, 1.0f);
        if ((parts & kDrawSquare) != 0) {
            const float bw = m.SquareHalfWidth();
            const float bh = m.SquareHalfHeight();
            gl.Rectf(px - bw, py - bh, px + bw, py + bh);
        }
        if ((parts & kDrawCircle) != 0) {
            const PixelPos c = ToPixel(p);
            view.DrawCircle(gl, c.x, c.y, kMarkerCircleRadius);
        }
    } else {
        gl.Color3f(kTenth, kTenth, 1.0f);
        if ((parts & kDrawPoint) != 0) {
            gl.Begin(kGlPoints);
            gl.Vertex2f(px, py);
            gl.End();
        }
    }
}

namespace {

// The scene in its order; the side views as given, or computed here.
void PaintScene(GlApi& gl, const CQuorvView& view, const SideViewFrame* views) {
    // A canvas without area has no pixels and no divisor for the conversion.
    if (!(view.m_halfWidth > 0.0f) || !(view.m_halfHeight > 0.0f))
        return;
    const PixelToGl m{view.m_halfWidth, view.m_halfHeight};

    gl.Clear(kGlColorBufferBit | kGlDepthBufferBit);
    if (view.m_bShowGrid)
        DrawGrid(gl, m, view.m_halfWidth, view.m_halfHeight);
    if (view.m_bShowPrevious) {
        const CurvePoint* prev = view.m_prevPoints.get();
        for (int i = 1; i < view.m_nPrevPoints; ++i)
            DrawPreviousUnit(gl, m, prev, i);
    }

    if (views != nullptr)
        DrawSideViewFrame(gl, m, *views);
    else
        DrawSideViews(gl, view, m);

    const CurvePoint* pts = view.m_points.get();
    const int n = view.m_nPoints;
    MarkerCulling* culling = n > 0 ? dynamic_cast<MarkerCulling*>(&gl) : nullptr;
    const std::uint8_t* visible =
        culling ? culling->VisibleMarkers(pts, n, view.m_halfWidth, view.m_halfHeight,
                                          view.m_bShowMarkers)
                : nullptr;
    constexpr std::uint8_t kAll = kDrawSegment | kDrawSquare | kDrawCircle | kDrawPoint;
    for (int i = 0; i < n; ++i)
        DrawCurrentUnit(gl, view, m, i, visible ? visible[i] : kAll);

    gl.Flush();
}

} // namespace

void CQuorvView::DrawScene(GlApi& gl) const {
    PaintScene(gl, *this, nullptr);
}

void DrawSceneWithSideViews(GlApi& gl, const CQuorvView& view, const SideViewFrame& views) {
    PaintScene(gl, view, &views);
}
