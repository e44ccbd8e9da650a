// SPDX-License-Identifier: MIT
// The curve workspace: the current and the previous polygon, the scratch
// array a step writes into, the record of recent changes and the funnel of
// edits with its history. It knows no window, no drawing and no log, so a
// step can be run and tested on it alone.
#pragma once

#include <cstddef>
#include <memory>

#include "editor/CurvePoint.h"
#include "editor/EditJournal.h"
#include "editor/WorkspaceEdits.h"

inline constexpr int kMaxPoints = 1'000'000; // points a polygon may hold
inline constexpr int kWorkCapacity =
    2'000'000; // capacity of m_points and m_work, which loads and steps swap

// A point array: records left uninitialised, so that its pages are touched
// only when written.
using PointArray = std::unique_ptr<CurvePoint[]>;
PointArray AllocatePointArray(std::size_t n);

class Workspace {
  public:
    Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    PointArray m_points;     // the current polygon, elements 0 .. m_nPoints-1
    PointArray m_prevPoints; // the polygon before the last refinement step
    int m_nPoints = 0;
    int m_nPrevPoints = 0;
    PointArray m_work; // scratch and output of a refinement step

    // What changed lately, as the edits record it. Code that writes m_points
    // directly and does not repaint before the next edit calls
    // m_journal.Everything().
    EditJournal m_journal;

    // The previous polygon takes a copy of the current one (the refinement
    // steps call it through the funnel below).
    void BackupPoints();
    // Clears every static flag, as a change of the workspace (through the
    // funnel, so that it is undone with the step it belongs to).
    void ClearStaticFlags();
    // At least one point, and the first exactly equal to the last.
    bool IsClosed() const noexcept;

    // Every change of the points, their flags, the count and the previous
    // polygon goes through these operations, which record it.
    WorkspaceEdits& Edits() noexcept { return m_edits; }
    History& GetHistory() noexcept { return m_edits.GetHistory(); }
    const History& GetHistory() const noexcept { return m_edits.GetHistory(); }

  private:
    WorkspaceEdits m_edits{*this};
};
