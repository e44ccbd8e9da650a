// SPDX-License-Identifier: MIT
// The one funnel every change of the workspace goes through: the points, their
// static flags, the count and the previous polygon change only here, and each
// change is recorded in the history as it is made. The handlers decide what
// to change, check, repaint, log and show boxes in their own order; they call
// these operations for the change itself.
#pragma once

#include <string>
#include <string_view>

#include "editor/CurvePoint.h"
#include "editor/History.h"

class Workspace;

// A whole refinement step over plain arrays, as refine/ defines them:
// RefineRule and UnrefineRule, given the scheme number.
using PolygonRule = int (*)(const CurvePoint* in, int n, int scheme, CurvePoint* out) noexcept;

class WorkspaceEdits {
  public:
    // The history's bound counts the workspace's spare arrays too.
    explicit WorkspaceEdits(Workspace& ws);
    WorkspaceEdits(const WorkspaceEdits&) = delete;
    WorkspaceEdits& operator=(const WorkspaceEdits&) = delete;

    // --- mouse edits: one step each ----------------------------------------
    // A new last point ("Add").
    void AppendPoint(CurvePoint p);
    // A point put at `index`, the later ones moving up ("Insert").
    void InsertPoint(int index, CurvePoint p);
    // The point at `index` taken out, the later ones moving down ("Delete").
    void RemovePoint(int index);
    // The static flag of the point at `index` inverted ("Static").
    void ToggleStatic(int index);
    // The dragged point at `index` put at (x, y), keeping its flag. The moves
    // of one drag, its snap on release included, make one step ("Drag"),
    // recorded when the drag ends or when anything else is recorded first.
    void MoveDragged(int index, double x, double y);
    void EndDrag();

    // --- commands ----------------------------------------------------------
    // The count lowered by one ("Remove last"); nothing on an empty polygon.
    void RemoveLast();
    // Both polygons emptied ("Clear"); nothing when both are empty already.
    void Clear();
    // Every static flag of the current polygon cleared; a step only when one
    // was set (within a compound step, part of it).
    void ClearStaticFlags();
    // The polygon replaced by `count` points loaded into m_work, which becomes
    // m_points ("Load").
    void ReplaceWithLoaded(int count);
    // A refinement step named `name`: the previous polygon takes the current
    // one (with its flags cleared when `unflagBackup`), the rule writes the new
    // polygon into m_work and that becomes m_points.
    void Refinement(std::string_view name, PolygonRule rule, int scheme, bool unflagBackup);

    // Steps between Begin and End are recorded as one step named `name`;
    // nothing is recorded when none of them changed anything.
    void BeginStep(std::string_view name);
    void EndStep();

    // Records a drag under way as its own step, so that the history names
    // the workspace as it is; undo and redo call it first.
    void FinishPending();

    // Drops the history, a drag or compound step under way included: after
    // an edit that ran short of memory, which may have changed the workspace
    // without recording it.
    void Forget();

    History& GetHistory() noexcept { return m_history; }
    const History& GetHistory() const noexcept { return m_history; }

  private:
    void Record(std::unique_ptr<EditStep> step);

    Workspace& m_ws;
    History m_history;
    std::unique_ptr<CompoundStep> m_compound; // the step under way between Begin and End
    int m_compoundDepth = 0;
    // The drag under way: the point's index and the record before it moved.
    bool m_dragOpen = false;
    int m_dragIndex = 0;
    CurvePoint m_dragBefore{};
};

// A log entry in the shape of a refinement step's: the first line, then
// "\tnew total points = N\r\n" and "\tpolygon is closed" or "\tpolygon is
// open", with no line break after the last line.
std::string StepLogEntry(std::string_view firstLine, int count, bool closed);
