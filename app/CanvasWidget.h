// SPDX-License-Identifier: MIT
// The canvas pane: an OpenGL widget that owns the canvas view and forwards
// its window events to it. What a click or a paint does is decided by the
// view; this class only supplies the context, the sizes and the events.
#pragma once

#include <QOpenGLWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/commands/EditorSession.h"
#include "editor/CQuorvView.h"
#include "render/RetainedCanvas.h"

class GlApi;

// The GL back-end is the one QUORV_RENDERER chooses (batched by default).
class CanvasWidget : public QOpenGLWidget {
  public:
    // The view's steps log to `log` (null: nowhere).
    CanvasWidget(ViewHost& host, CLogView* log, QWidget* parent = nullptr);
    ~CanvasWidget() override;

    // The session the canvas edits: the view and the side views beside it.
    EditorSession& Session() { return m_session; }
    CQuorvView& View() { return m_session.view; }
    const CQuorvView& View() const { return m_session.view; }
    // The widget's kept frame, which every paint draws into.
    RetainedCanvas& Retained() { return m_retained; }

    // Called after every paint of the scene (the status bar follows the
    // preview with it).
    void SetPaintedListener(std::function<void()> listener) { m_painted = std::move(listener); }

    // Hears where the mouse is over the canvas, in client pixels, after
    // every move the view has handled; nothing once it has left.
    void SetCursorListener(std::function<void(std::optional<CPoint>)> listener) {
        m_cursor = std::move(listener);
    }

    // Called, from the event loop after the paint or event, with what could
    // not be done for want of memory ("draw the preview and the comb"). The
    // paint falls back to less (the scene without the side views, which are
    // then off, or the cleared background); an edit keeps the polygon as it
    // stands and the history is dropped.
    void SetShortOfMemoryListener(std::function<void(const std::string&)> listener) {
        m_shortOfMemory = std::move(listener);
    }

    // The scenes painted so far (tests check one per edit).
    long long Paints() const { return m_paints; }
    // Called after a paint that shows a new zoom or pan (the zoom pane
    // follows the view with it).
    void SetViewMapListener(std::function<void()> listener) { m_mapChanged = std::move(listener); }

  protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Zoom and pan: the wheel zooms about the cursor, a middle drag or a
    // left drag with Space held pans.
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    void PaintShortOfMemory();
    // Runs a mouse handler of the view; short of memory, the history goes
    // and the listener hears what was under way.
    template <typename Handler> void RunEdit(const char* what, Handler handler);
    void ReportShortOfMemory(std::string what);

    EditorSession m_session;
    CQuorvView& m_view = m_session.view;
    RetainedCanvas m_retained{m_view, m_session.sides}; // listens to m_view, and goes before it
    std::unique_ptr<GlApi> m_gl;
    std::function<void()> m_painted;
    std::function<void(std::optional<CPoint>)> m_cursor;
    std::function<void(const std::string&)> m_shortOfMemory;
    int m_deviceWidth = 0; // the viewport, in device pixels
    int m_deviceHeight = 0;
    long long m_paints = 0;
    // Zoom and pan.
    std::function<void()> m_mapChanged;
    ViewMap m_paintedMap;                       // the map of the last paint
    bool m_spaceHeld = false;                   // Space is down: a left drag pans
    Qt::MouseButton m_panButton = Qt::NoButton; // the button of the pan under way
    CPoint m_panFrom{0, 0};
    int m_wheelDelta = 0; // wheel turns not yet a whole notch
};
