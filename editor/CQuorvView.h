// SPDX-License-Identifier: MIT
// The canvas view: the whole curve workspace and every handler that works on
// it. The members of one class are defined across the folders of the
// subsystems: editor/ (workspace, mouse, commands), refine/ (forward and
// reverse steps), io/ (point files) and render/ (scene drawing).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "editor/CurvePoint.h"
#include "editor/EditJournal.h"
#include "editor/EditObserver.h"
#include "editor/ViewHost.h"
#include "editor/ViewMap.h"
#include "editor/WinTypes.h"
#include "editor/WorkspaceEdits.h"

class GlApi;
class SideViewBuffers;

// Frees the storage of the views drawn beside the polygon (render/).
struct SideViewBuffersDeleter {
    void operator()(SideViewBuffers* buffers) const noexcept;
};

// Scheme numbers shared by Refine and Unrefine; each has its row in the
// scheme table (refine/SchemeTable.h).
enum : int {
    SCHEME_SP3 = 0,
    SCHEME_SP4 = 1,
    SCHEME_BUTTERFLY = 2,
};

inline constexpr int kMaxPoints = 1'000'000; // points a polygon may hold
inline constexpr int kWorkCapacity =
    2'000'000; // capacity of m_points and m_work, which loads and steps swap
inline constexpr int kAddLimit = 999'999;       // mouse editing adds no point beyond this count
inline constexpr double kPickRadius = 15.0;     // a click hits a point strictly closer than this
inline constexpr double kSegmentMargin = 10.0;  // a segment's box is widened by this on every side
inline constexpr long long kLineTolerance = 10; // truncated difference strictly below this

// The refinement preview: a scheme number or none, and how many presses.
inline constexpr int kPreviewNone = -1;
inline constexpr int kMinPreviewLevels = 1;
inline constexpr int kMaxPreviewLevels = 8;
inline constexpr int kDefaultPreviewLevels = 4;

// The comb's density: at most one tooth every this many pixels along the
// polygon at the default, and the doublings its scale and its density take
// at most either way.
inline constexpr double kCombSpacing = 3.0;
inline constexpr int kMaxCombSteps = 8;

// A point array: records left uninitialised, so that its pages are touched
// only when written.
using PointArray = std::unique_ptr<CurvePoint[]>;
PointArray AllocatePointArray(std::size_t n);

class CQuorvView {
  public:
    explicit CQuorvView(ViewHost& host);
    CQuorvView(const CQuorvView&) = delete;
    CQuorvView& operator=(const CQuorvView&) = delete;

    // --- workspace -------------------------------------------------------
    PointArray m_points;     // the current polygon, elements 0 .. m_nPoints-1
    PointArray m_prevPoints; // the polygon before the last refinement step
    int m_nPoints = 0;
    int m_nPrevPoints = 0;
    PointArray m_work;         // scratch and output of a refinement step
    float m_halfWidth = 0.0f;  // canvas client width * 0.5, set by OnSize
    float m_halfHeight = 0.0f; // canvas client height * 0.5, set by OnSize
    bool m_bDragging = false;
    int m_nDragIndex = 0;
    bool m_bShowMarkers = true;
    bool m_bRightAdds = true;
    bool m_bLeftMoves = true;
    bool m_bShowGrid = true;
    bool m_bShowPrevious = true;

    // --- shared operations -----------------------------------------------
    // The previous polygon takes a copy of the current one (the refinement
    // steps call it through the funnel below).
    void BackupPoints();
    // Clears every static flag, as a change of the workspace (through the
    // funnel, so that it is undone with the step it belongs to).
    void ClearStaticFlags();
    static bool PointsEqual(CurvePoint a, CurvePoint b) noexcept { return ::PointsEqual(a, b); }
    static PixelPos ToPixel(CurvePoint p) noexcept { return ::ToPixel(p); }
    // At least one point, and the first exactly equal to the last.
    bool IsClosed() const noexcept;
    // The synchronous repaint that ends every change.
    void Repaint();

    ViewHost& Host() { return m_host; }

    // The one listener told of every change (null: none), as a retained
    // canvas listens (render/RetainedCanvas.h); it stays registered until it
    // sets null, and the view must outlive it.
    void SetEditObserver(EditObserver* observer) noexcept { m_pObserver = observer; }

    // What changed lately, as the edits below and Repaint record it. Code
    // that writes m_points directly and does not repaint before the next
    // edit calls m_journal.Everything().
    EditJournal m_journal;

    // --- changes and their history ---------------------------------------
    // Every change of the points, their flags, the count and the previous
    // polygon goes through these operations, which record it.
    WorkspaceEdits& Edits() noexcept { return m_edits; }
    History& GetHistory() noexcept { return m_edits.GetHistory(); }
    const History& GetHistory() const noexcept { return m_edits.GetHistory(); }

    // --- mouse editing ---------------------------------------------------
    void OnRButtonUp(unsigned nFlags, CPoint point);
    void OnLButtonDown(unsigned nFlags, CPoint point);
    void OnMouseMove(unsigned nFlags, CPoint point);
    void OnLButtonUp(unsigned nFlags, CPoint point);

    // Index of the nearest point strictly within the pick radius of (x, y),
    // the lower index on ties, skipping `exclude`; -1 on a miss.
    int FindNearestPoint(int x, int y, int exclude = -1) const noexcept;

    // --- commands --------------------------------------------------------
    // Runs a canvas command by id, as the toolbar sends it; false when the id
    // is not one of the view's commands.
    bool OnCommand(int id);

    void OnToggleMarkers();
    void OnToggleRightMode();
    void OnToggleLeftMode();
    void OnToggleGrid();
    void OnTogglePrevious();
    void OnPointsRemoveLast();
    void OnPointsClear();

    void OnSchemeSp3();
    void OnSchemeSp4();
    void OnSchemeButterfly();
    void OnSchemeSp3Reverse();
    void OnSchemeSp4Reverse();
    void OnSchemeButterflyReverse();
    // The scheme commands, by the scheme table (refine/); false when `id` is
    // none of them.
    bool OnSchemeCommand(int id);

    // Undo and redo of the last step, or of the last one undone; nothing
    // happens when there is none.
    void OnEditUndo();
    void OnEditRedo();

    // --- refinement (refine/) --------------------------------------------
    void Refine(int scheme);
    void Unrefine(int scheme);

    // --- point files (io/) -----------------------------------------------
    void OnPointsSave();
    void OnPointsLoad();

    // --- drawing (render/) -----------------------------------------------
    // Called with the canvas's GL context current.
    void OnSize(GlApi& gl, int cx, int cy);
    void OnDraw(GlApi& gl) const;
    void DrawScene(GlApi& gl) const;
    void DrawCircle(GlApi& gl, int cx, int cy, double r) const;

    // --- views drawn beside the polygon (render/) ------------------------
    // The refinement preview (a scheme number, or kPreviewNone) with its
    // number of presses, and the curvature comb; both off at start. They are
    // computed on every paint into buffers of their own, made the first time
    // either is drawn, and never write the workspace, the log or the document.
    int m_nPreviewScheme = kPreviewNone;
    int m_nPreviewLevels = kDefaultPreviewLevels;
    bool m_bShowComb = false;
    mutable std::unique_ptr<SideViewBuffers, SideViewBuffersDeleter> m_pSideViews;

    // The comb's scale and density, kept through edits and steps: the factor
    // from curvature to pixels fitted to the comb's polygon (the longest
    // tooth kCombLongestTooth pixels; 0 while that polygon has not turned,
    // and then fitted by the next paint that finds a turn), doubled
    // m_nCombLonger times (halved when negative); and a tooth at every k-th
    // vertex, k the smallest that leaves kCombSpacing pixels of polygon
    // between teeth on average, halved m_nCombDenser times (doubled when
    // negative), worked out on every paint.
    int m_nCombLonger = 0;
    int m_nCombDenser = 0;
    mutable double m_dCombFit = 0.0;

    // Set the views and repaint. A scheme other than the three and
    // kPreviewNone, or levels outside 1 .. 8, change nothing. Switching the
    // comb on fits its scale.
    void SetPreview(int scheme, int levels);
    void SetComb(bool show);
    // The comb's scale fitted again (and its doublings undone), doubled or
    // halved; its teeth made twice as dense or half as dense. Each
    // repaints; beyond kMaxCombSteps either way they change nothing.
    void OnCombFit();
    void OnCombLonger();
    void OnCombShorter();
    void OnCombDenser();
    void OnCombSparser();

    // --- zoom and pan (editor/ViewMap.h) ---------------------------------
    // How the canvas shows canvas coordinates: 100 % with no pan at start,
    // never stored. Drawing, picking and the retained canvas all read it.
    const ViewMap& Map() const noexcept { return m_viewMap; }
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
        return ClientToCanvas(m_viewMap, point.x, point.y);
    }

  private:
    // A mouse edit names the current polygon's units it changes before it
    // changes them (old indices lo .. hi, clamped to the polygon) and, once
    // done, by how many points the polygon grew or shrank: the units lo ..
    // hi + delta (new indices) are then the changed ones. Units past hi keep
    // their primitives and move by delta. Both are passed on to the edit
    // observer; Repaint tells it of everything else.
    void BeginLocalEdit(int lo, int hi);
    void EndLocalEdit(int delta);
    bool m_bLocalEdit = false; // the coming Repaint ends a mouse edit

    // First segment the segment search accepts for (x, y), with the point to
    // insert after it; -1 when none.
    int FindSegment(int x, int y, CurvePoint& inserted) const noexcept;
    // Runs the next step of the history one way or the other: the partial
    // frame of a mouse edit where the step names its units, the repaint and
    // the log entry.
    void RunHistoryStep(bool undo);

    ViewMap m_viewMap;
    ViewHost& m_host;
    EditObserver* m_pObserver = nullptr;
    WorkspaceEdits m_edits{*this};
};
