// SPDX-License-Identifier: MIT
// The canvas view: it owns the workspace (the model) and the view's state,
// runs the mouse handlers, the display toggles, the two edits and undo and
// redo, and ends every change with the repaint its host draws. The steps of
// the other folders (refinement, point files, drawing) are free functions
// over the view that the command table calls.
#pragma once

#include "editor/CurvePoint.h"
#include "editor/EditObserver.h"
#include "editor/ViewHost.h"
#include "editor/ViewMap.h"
#include "editor/ViewState.h"
#include "editor/WinTypes.h"
#include "editor/Workspace.h"

class CLogView;

inline constexpr int kAddLimit = 999'999;       // mouse editing adds no point beyond this count
inline constexpr double kPickRadius = 15.0;     // a click hits a point strictly closer than this
inline constexpr double kSegmentMargin = 10.0;  // a segment's box is widened by this on every side
inline constexpr long long kLineTolerance = 10; // truncated difference strictly below this

class CQuorvView {
  public:
    // The log (null: none) is where the steps run on this view write.
    explicit CQuorvView(ViewHost& host, CLogView* log = nullptr);
    CQuorvView(const CQuorvView&) = delete;
    CQuorvView& operator=(const CQuorvView&) = delete;

    // --- what the view owns and is handed --------------------------------
    Workspace& Model() noexcept { return m_model; }
    const Workspace& Model() const noexcept { return m_model; }
    ViewState& State() noexcept { return m_state; }
    const ViewState& State() const noexcept { return m_state; }
    ViewHost& Host() noexcept { return m_host; }
    CLogView* Log() const noexcept { return m_pLog; }
    void SetLog(CLogView* log) noexcept { m_pLog = log; }

    // The one listener told of every change (null: none), as a retained
    // canvas listens (render/RetainedCanvas.h); it stays registered until it
    // sets null, and the view must outlive it.
    void SetEditObserver(EditObserver* observer) noexcept { m_pObserver = observer; }

    static bool PointsEqual(CurvePoint a, CurvePoint b) noexcept { return ::PointsEqual(a, b); }
    static PixelPos ToPixel(CurvePoint p) noexcept { return ::ToPixel(p); }
    bool IsClosed() const noexcept { return m_model.IsClosed(); }

    // The synchronous repaint that ends every change.
    void Repaint();

    // A change that names the current polygon's units it changes (a mouse
    // edit, or a step undone or redone that a mouse edit made): before the
    // change, old indices lo .. hi, clamped to the polygon; after it, by how
    // many points the polygon grew or shrank, so that units lo .. hi + delta
    // (new indices) are the changed ones and units past hi moved by delta.
    // Both are passed on to the edit observer; the next Repaint then draws
    // only those. Repaint tells it of everything else.
    void BeginLocalEdit(int lo, int hi);
    void EndLocalEdit(int delta);

    // --- the canvas's size -----------------------------------------------
    // The half-sizes of a canvas of cx x cy client pixels (the GL viewport is
    // set by the drawing code that calls this).
    void OnSize(int cx, int cy);

    // --- mouse editing ---------------------------------------------------
    void OnRButtonUp(unsigned nFlags, CPoint point);
    void OnLButtonDown(unsigned nFlags, CPoint point);
    void OnMouseMove(unsigned nFlags, CPoint point);
    void OnLButtonUp(unsigned nFlags, CPoint point);

    // Index of the nearest point strictly within the pick radius of (x, y),
    // the lower index on ties, skipping `exclude`; -1 on a miss.
    int FindNearestPoint(int x, int y, int exclude = -1) const noexcept;

    // --- the view's own commands (rows of the command table) -------------
    void OnToggleMarkers();
    void OnToggleRightMode();
    void OnToggleLeftMode();
    void OnToggleGrid();
    void OnTogglePrevious();
    void OnPointsRemoveLast();
    void OnPointsClear();

    // Undo and redo of the last step, or of the last one undone; nothing
    // happens when there is none.
    void OnEditUndo();
    void OnEditRedo();

    // --- zoom and pan (editor/ViewMap.h) ---------------------------------
    const ViewMap& Map() const noexcept { return m_state.m_viewMap; }
    // Sets the map and repaints whole; nothing happens when it is the map
    // already or not a usable one (a zoom out of range, a pan not a number).
    void SetViewMap(const ViewMap& map);
    // One step in or out about the screen point (sx, sy), as a wheel notch
    // zooms about the cursor; nothing happens at the end of the range.
    void ZoomBy(double factor, double sx, double sy);
    // One step about the canvas's centre, as the keys zoom.
    void ZoomIn();
    void ZoomOut();
    // 100 % with no pan.
    void ZoomActualSize();
    // The canvas coordinates under a client position (the cursor's pane).
    CurvePoint ClientToCanvasPoint(CPoint point) const noexcept {
        return ClientToCanvas(m_state.m_viewMap, point.x, point.y);
    }

  private:
    bool m_bLocalEdit = false; // the coming Repaint ends a mouse edit

    // First segment the segment search accepts for (x, y), with the point to
    // insert after it; -1 when none.
    int FindSegment(int x, int y, CurvePoint& inserted) const noexcept;
    // Runs the next step of the history one way or the other: the partial
    // frame of a mouse edit where the step names its units, the repaint and
    // the log entry.
    void RunHistoryStep(bool undo);

    Workspace m_model;
    ViewState m_state;
    ViewHost& m_host;
    CLogView* m_pLog;
    EditObserver* m_pObserver = nullptr;
};
