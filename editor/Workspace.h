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

// A point array of kMaxPoints records away from the workspace, with the most
// records it has held (the pages of it that are resident).
struct PooledArray {
    PointArray data;
    int touched = 0;
};

// Arrays the history gave back, kept for the next step that needs one, so
// that their pages are neither given back to the system nor faulted in
// again; at most kSpares of them, the others are freed.
class ArrayPool {
  public:
    static constexpr int kSpares = 2;
    // A spare array, or a new one (which may throw std::bad_alloc).
    PooledArray Take();
    // Keeps `array` (none: nothing) when there is room.
    void Give(PooledArray array) noexcept;
    // The resident bytes of the spares.
    std::size_t Bytes() const noexcept;

  private:
    PooledArray m_spares[kSpares];
    int m_count = 0;
};

class Workspace {
  public:
    Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    PointArray m_points;     // the current polygon, elements 0 .. m_nPoints-1
    PointArray m_prevPoints; // the polygon before the last refinement step
    int m_nPoints = 0;
    int m_nPrevPoints = 0;
    PointArray m_work;     // scratch and output of a refinement step
    int m_prevTouched = 0; // the most records m_prevPoints has held through the edits
    // Arrays for the previous polygon that steps no longer keep.
    ArrayPool m_pool;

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
    // The previous polygon's count set to n, through the edits.
    void SetPreviousCount(int n) noexcept {
        m_nPrevPoints = n;
        m_prevTouched = n > m_prevTouched ? n : m_prevTouched;
    }
    // The previous polygon's array changes places with `kept` (both of
    // kMaxPoints records); the count stays.
    void ExchangePrevious(PooledArray& kept) noexcept {
        m_prevPoints.swap(kept.data);
        const int touched = m_prevTouched;
        m_prevTouched = kept.touched;
        kept.touched = touched;
    }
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
