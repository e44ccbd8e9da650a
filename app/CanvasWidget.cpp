// SPDX-License-Identifier: MIT
// The canvas pane. Qt makes the widget's context current around resizeGL and
// paintGL and shows the frame buffer afterwards, so the order stays: a resize
// (viewport and half-sizes) before the first paint, and each paint binding
// the context, drawing the scene and presenting it. The widget's framebuffer
// keeps its content between paints (partial updates), so after a mouse edit
// the view redraws only the pixels the edit changed.
#include "app/CanvasWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSurfaceFormat>
#include <QWheelEvent>
#include <cmath>
#include <new>

#include "render/GlApi.h"
#include "render/Preview.h"
#include "render/RendererFactory.h"
#include "render/Scene.h"

namespace {

// The mouse handlers read no key state: what a click does depends on the
// button and the modes alone.
constexpr unsigned kNoKeyState = 0;

// The position in the canvas's logical pixels: the editor's pixel is one
// logical pixel on every screen, so clicks, markers, the grid and saved
// coordinates do not depend on the screen's scale. Fractions truncate.
CPoint ClientPoint(const QMouseEvent* event) {
    const QPointF p = event->position();
    return {static_cast<int>(p.x()), static_cast<int>(p.y())};
}

// The canvas takes no mouse capture: a release or move outside its client
// area is not its message, so a drag whose release was lost stays on.
bool InsideClient(const QMouseEvent* event, const QWidget* widget) {
    const QPointF p = event->position();
    return p.x() >= 0 && p.y() >= 0 && p.x() < widget->width() && p.y() < widget->height();
}

} // namespace

CanvasWidget::CanvasWidget(ViewHost& host, CLogView* log, QWidget* parent)
    : QOpenGLWidget(parent), m_session(host, log) {
    // An unknown QUORV_RENDERER is reported on standard error.
    MakeRendererFromEnv(m_gl);
    // Double-buffered RGBA with 24 colour bits and a depth buffer; no alpha,
    // stencil or multisampling.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(0);
    format.setSamples(0);
    setFormat(format);
    // The frame the canvas draws into has no alpha either, so that the
    // window composes it as opaque: the cleared background's alpha is 0,
    // which X ignores but a Wayland compositor would show the desktop
    // through.
    setTextureFormat(GL_RGB8);
    // Moves arrive without a button held too, as mouse messages do.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
}

CanvasWidget::~CanvasWidget() {
    // Release GL state while the context still exists.
    makeCurrent();
    m_gl.reset();
    doneCurrent();
}

void CanvasWidget::initializeGL() {
    // A new context: its framebuffer holds no frame yet.
    m_retained.FrameLost();
}

void CanvasWidget::resizeGL(int w, int h) {
    // The scene's mapping (the half-sizes) is in logical pixels, w x h; the
    // GL viewport covers the frame buffer, in device pixels.
    OnSize(*m_gl, m_view, w, h);
    const qreal ratio = devicePixelRatioF();
    m_deviceWidth = static_cast<int>(std::lround(w * ratio));
    m_deviceHeight = static_cast<int>(std::lround(h * ratio));
    m_gl->Viewport(0, 0, m_deviceWidth, m_deviceHeight);
    // A new framebuffer: nothing to build on.
    m_retained.FrameLost();
}

void CanvasWidget::paintGL() {
    // A canvas without area has no divisor for the pixel mapping: it shows
    // the cleared background only.
    if (m_view.State().m_halfWidth <= 0.0f || m_view.State().m_halfHeight <= 0.0f) {
        m_gl->Clear(kGlColorBufferBit | kGlDepthBufferBit);
        m_retained.FrameLost();
        return;
    }
    // The damaged boxes are in logical pixels, the scissor box in the
    // viewport's device pixels.
    // An exception must not cross Qt's paint machinery: running short of
    // memory for the side views, the kept frame's indexes or the back-end's
    // arrays is handled here.
    try {
        m_retained.Draw(*m_gl, m_deviceWidth, m_deviceHeight);
    } catch (const std::bad_alloc&) {
        PaintShortOfMemory();
    }
    ++m_paints;
    if (m_painted)
        m_painted();
    if (!(m_view.Map() == m_paintedMap)) {
        m_paintedMap = m_view.Map();
        if (m_mapChanged)
            m_mapChanged();
    }
}

void CanvasWidget::PaintShortOfMemory() {
    m_gl->Disable(kGlScissorTest);
    m_retained.Invalidate();
    std::string what = "draw the canvas";
    SideViewState& sides = m_session.sides;
    if (sides.m_nPreviewScheme != kPreviewNone || sides.m_bShowComb) {
        // The side views are what needs the most; they go off and give their
        // buffers back, and the scene is drawn without them.
        sides.m_nPreviewScheme = kPreviewNone;
        sides.m_bShowComb = false;
        sides.m_pBuffers.reset();
        what = "draw the preview and the comb; they are turned off";
        try {
            DrawScene(*m_gl, m_session.Scene());
            ReportShortOfMemory(std::move(what));
            return;
        } catch (const std::bad_alloc&) {
            what = "draw the canvas";
        }
    }
    // Nothing can be drawn: the background, until a paint succeeds.
    m_gl->Disable(kGlScissorTest);
    m_gl->Clear(kGlColorBufferBit | kGlDepthBufferBit);
    m_retained.FrameLost();
    ReportShortOfMemory(std::move(what));
}

void CanvasWidget::ReportShortOfMemory(std::string what) {
    // The box comes after the paint or the event, from the event loop.
    QMetaObject::invokeMethod(
        this,
        [this, what = std::move(what)] {
            if (m_shortOfMemory)
                m_shortOfMemory(what);
        },
        Qt::QueuedConnection);
}

template <typename Handler> void CanvasWidget::RunEdit(const char* what, Handler handler) {
    try {
        handler();
    } catch (const std::bad_alloc&) {
        // The edit may have changed the polygon without its step: the steps
        // no longer fit, and what they hold is given back.
        m_view.Model().Edits().Forget();
        m_retained.Invalidate();
        ReportShortOfMemory(std::string(what) + "; the undo history is cleared");
        update();
    }
}

void CanvasWidget::mousePressEvent(QMouseEvent* event) {
    if (m_panButton == Qt::NoButton && (event->button() == Qt::MiddleButton ||
                                        (event->button() == Qt::LeftButton && m_spaceHeld))) {
        m_panButton = event->button();
        m_panFrom = ClientPoint(event);
        event->accept();
        return;
    }
    if (m_panButton != Qt::NoButton) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton)
        RunEdit("edit the polygon", [&] { m_view.OnLButtonDown(kNoKeyState, ClientPoint(event)); });
    event->accept();
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (m_panButton != Qt::NoButton) {
        if (event->button() == m_panButton)
            m_panButton = Qt::NoButton;
        return;
    }
    if (!InsideClient(event, this))
        return;
    RunEdit("edit the polygon", [&] {
        if (event->button() == Qt::LeftButton)
            m_view.OnLButtonUp(kNoKeyState, ClientPoint(event));
        else if (event->button() == Qt::RightButton)
            m_view.OnRButtonUp(kNoKeyState, ClientPoint(event));
    });
    event->accept();
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (m_panButton != Qt::NoButton) {
        // The view follows the cursor by whole pixels, wherever it goes.
        const CPoint at = ClientPoint(event);
        const int dx = at.x - m_panFrom.x, dy = at.y - m_panFrom.y;
        m_panFrom = at;
        if (dx != 0 || dy != 0)
            m_view.SetViewMap(Panned(m_view.Map(), dx, dy));
        return;
    }
    if (!InsideClient(event, this)) {
        // A drag held outside the canvas: the cursor is not over it.
        if (m_cursor)
            m_cursor(std::nullopt);
        return;
    }
    RunEdit("edit the polygon", [&] { m_view.OnMouseMove(kNoKeyState, ClientPoint(event)); });
    if (m_cursor)
        m_cursor(ClientPoint(event));
    event->accept();
}

void CanvasWidget::leaveEvent(QEvent* event) {
    QOpenGLWidget::leaveEvent(event);
    if (m_cursor)
        m_cursor(std::nullopt);
}

void CanvasWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click is a double-click message, which
    // the canvas does not handle (Qt would otherwise send it as a press). Its
    // release still arrives as a release.
    event->accept();
}

void CanvasWidget::wheelEvent(QWheelEvent* event) {
    event->accept();
    // One step for each notch (120 eighths of a degree); a touchpad's small
    // turns add up to one.
    m_wheelDelta += event->angleDelta().y();
    const QPointF p = event->position();
    while (m_wheelDelta >= 120) {
        m_wheelDelta -= 120;
        m_view.ZoomBy(kZoomStep, std::floor(p.x()), std::floor(p.y()));
    }
    while (m_wheelDelta <= -120) {
        m_wheelDelta += 120;
        m_view.ZoomBy(1.0 / kZoomStep, std::floor(p.x()), std::floor(p.y()));
    }
}

void CanvasWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat())
            m_spaceHeld = true;
        event->accept();
        return;
    }
    QOpenGLWidget::keyPressEvent(event);
}

void CanvasWidget::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space) {
        if (!event->isAutoRepeat())
            m_spaceHeld = false;
        event->accept();
        return;
    }
    QOpenGLWidget::keyReleaseEvent(event);
}
