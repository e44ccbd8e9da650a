// SPDX-License-Identifier: MIT
// The changes of the workspace and the history's record of each: a mouse
// edit keeps the few points it changed, a refinement the previous polygon it
// replaced, Clear and Load the polygons they took away.
#include "editor/WorkspaceEdits.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "editor/Workspace.h"

namespace {

std::size_t Size(int n) {
    return static_cast<std::size_t>(n);
}

int Count(std::size_t n) {
    return static_cast<int>(n);
}

void InsertAt(Workspace& v, int index, CurvePoint p) {
    CurvePoint* pts = v.m_points.get();
    std::memmove(pts + index + 1, pts + index, sizeof(CurvePoint) * Size(v.m_nPoints - index));
    pts[index] = p;
    ++v.m_nPoints;
}

void RemoveAt(Workspace& v, int index) {
    CurvePoint* pts = v.m_points.get();
    std::memmove(pts + index, pts + index + 1, sizeof(CurvePoint) * Size(v.m_nPoints - index - 1));
    --v.m_nPoints;
}

bool SamePosition(const CurvePoint& a, const CurvePoint& b) {
    return std::bit_cast<std::uint64_t>(a.x) == std::bit_cast<std::uint64_t>(b.x) &&
           std::bit_cast<std::uint64_t>(a.y) == std::bit_cast<std::uint64_t>(b.y);
}

template <typename T> std::size_t VectorBytes(const std::vector<T>& v) {
    return v.capacity() * sizeof(T);
}

// A point appended at `index`, the old count.
class AppendStep final : public EditStep {
  public:
    AppendStep(int index, CurvePoint p) : EditStep("Add"), m_index(index), m_point(p) {}
    void Undo(Workspace& v) override { v.m_nPoints = m_index; }
    void Redo(Workspace& v) override {
        v.m_points[Size(m_index)] = m_point;
        v.m_nPoints = m_index + 1;
    }
    // As Remove last, and as the edit itself.
    std::optional<LocalUnits> UndoUnits() const override {
        return LocalUnits{m_index - 1, m_index, -1};
    }
    std::optional<LocalUnits> RedoUnits() const override {
        return LocalUnits{m_index - 1, m_index - 1, 1};
    }
    std::size_t Bytes() const override { return sizeof(*this); }

  private:
    int m_index;
    CurvePoint m_point;
};

// A point inserted at `index` of a segment.
class InsertStep final : public EditStep {
  public:
    InsertStep(int index, CurvePoint p) : EditStep("Insert"), m_index(index), m_point(p) {}
    void Undo(Workspace& v) override { RemoveAt(v, m_index); }
    void Redo(Workspace& v) override { InsertAt(v, m_index, m_point); }
    // As a deletion, and as the insertion itself.
    std::optional<LocalUnits> UndoUnits() const override {
        return LocalUnits{m_index - 1, m_index + 1, -1};
    }
    std::optional<LocalUnits> RedoUnits() const override { return LocalUnits{m_index, m_index, 1}; }
    std::size_t Bytes() const override { return sizeof(*this); }

  private:
    int m_index;
    CurvePoint m_point;
};

// The point at `index` of a polygon of `count` deleted.
class DeleteStep final : public EditStep {
  public:
    DeleteStep(int index, int count, CurvePoint p)
        : EditStep("Delete"), m_index(index), m_count(count), m_point(p) {}
    void Undo(Workspace& v) override { InsertAt(v, m_index, m_point); }
    void Redo(Workspace& v) override { RemoveAt(v, m_index); }
    // Put back as the last point it is an addition, between two an insertion;
    // as the first it changes the polygon's first point and is drawn whole.
    std::optional<LocalUnits> UndoUnits() const override {
        if (m_index == m_count - 1)
            return LocalUnits{m_index - 1, m_index - 1, 1};
        if (m_index == 0)
            return std::nullopt;
        return LocalUnits{m_index, m_index, 1};
    }
    std::optional<LocalUnits> RedoUnits() const override {
        return LocalUnits{m_index - 1, m_index + 1, -1};
    }
    std::size_t Bytes() const override { return sizeof(*this); }

  private:
    int m_index;
    int m_count;
    CurvePoint m_point;
};

class ToggleStep final : public EditStep {
  public:
    explicit ToggleStep(int index) : EditStep("Static"), m_index(index) {}
    void Undo(Workspace& v) override { Flip(v); }
    void Redo(Workspace& v) override { Flip(v); }
    std::optional<LocalUnits> UndoUnits() const override { return LocalUnits{m_index, m_index, 0}; }
    std::optional<LocalUnits> RedoUnits() const override { return UndoUnits(); }
    std::size_t Bytes() const override { return sizeof(*this); }

  private:
    void Flip(Workspace& v) {
        CurvePoint& p = v.m_points[Size(m_index)];
        p.bStatic = !p.bStatic;
    }
    int m_index;
};

// A drag from press to release: where the point was and where it ended.
class DragStep final : public EditStep {
  public:
    DragStep(int index, CurvePoint before, CurvePoint after)
        : EditStep("Drag"), m_index(index), m_before(before), m_after(after) {}
    void Undo(Workspace& v) override { Place(v, m_before); }
    void Redo(Workspace& v) override { Place(v, m_after); }
    std::optional<LocalUnits> UndoUnits() const override {
        return LocalUnits{m_index, m_index + 1, 0};
    }
    std::optional<LocalUnits> RedoUnits() const override { return UndoUnits(); }
    std::size_t Bytes() const override { return sizeof(*this); }

  private:
    // The point keeps its flag, as while it is dragged.
    void Place(Workspace& v, const CurvePoint& at) {
        CurvePoint& p = v.m_points[Size(m_index)];
        p.x = at.x;
        p.y = at.y;
    }
    int m_index;
    CurvePoint m_before;
    CurvePoint m_after;
};

// The last point, at `index`, dropped from the count.
class RemoveLastStep final : public EditStep {
  public:
    RemoveLastStep(int index, CurvePoint p) : EditStep("Remove last"), m_index(index), m_point(p) {}
    // The element is written back: a later step may have used its place.
    void Undo(Workspace& v) override {
        v.m_points[Size(m_index)] = m_point;
        v.m_nPoints = m_index + 1;
    }
    void Redo(Workspace& v) override { v.m_nPoints = m_index; }
    std::optional<LocalUnits> UndoUnits() const override {
        return LocalUnits{m_index - 1, m_index - 1, 1};
    }
    std::optional<LocalUnits> RedoUnits() const override {
        return LocalUnits{m_index - 1, m_index, -1};
    }
    std::size_t Bytes() const override { return sizeof(*this); }

  private:
    int m_index;
    CurvePoint m_point;
};

// The static flags a step cleared, by index.
class FlagsStep final : public EditStep {
  public:
    explicit FlagsStep(std::vector<int> indices)
        : EditStep("Static"), m_indices(std::move(indices)) {}
    void Undo(Workspace& v) override { Set(v, true); }
    void Redo(Workspace& v) override { Set(v, false); }
    std::size_t Bytes() const override { return sizeof(*this) + VectorBytes(m_indices); }

  private:
    void Set(Workspace& v, bool value) {
        for (const int i : m_indices)
            v.m_points[Size(i)].bStatic = value;
    }
    std::vector<int> m_indices;
};

void CopyIn(const std::vector<CurvePoint>& kept, CurvePoint* points, int& count) {
    if (!kept.empty())
        std::memcpy(points, kept.data(), sizeof(CurvePoint) * kept.size());
    count = Count(kept.size());
}

// Clear keeps both polygons; undone they are copied back, redone the counts
// go to 0 again.
class ClearStep final : public EditStep {
  public:
    ClearStep(std::vector<CurvePoint> current, std::vector<CurvePoint> previous)
        : EditStep("Clear"), m_current(std::move(current)), m_previous(std::move(previous)) {}
    void Undo(Workspace& v) override {
        CopyIn(m_current, v.m_points.get(), v.m_nPoints);
        int prevCount = 0;
        CopyIn(m_previous, v.m_prevPoints.get(), prevCount);
        v.SetPreviousCount(prevCount);
    }
    void Redo(Workspace& v) override {
        v.m_nPoints = 0;
        v.m_nPrevPoints = 0;
    }
    std::size_t Bytes() const override {
        return sizeof(*this) + VectorBytes(m_current) + VectorBytes(m_previous);
    }

  private:
    std::vector<CurvePoint> m_current;
    std::vector<CurvePoint> m_previous;
};

// Load: the step holds whichever polygon is not in the workspace, the one the
// file replaced or the one it brought, and undoing or redoing it exchanges
// that with the current polygon.
class ExchangeStep final : public EditStep {
  public:
    ExchangeStep(std::string name, std::vector<CurvePoint> current)
        : EditStep(std::move(name)), m_current(std::move(current)) {}
    void Undo(Workspace& v) override { Exchange(v); }
    void Redo(Workspace& v) override { Exchange(v); }
    std::size_t Bytes() const override { return sizeof(*this) + VectorBytes(m_current); }

  private:
    void Exchange(Workspace& v) {
        std::vector<CurvePoint> shown(v.m_points.get(), v.m_points.get() + v.m_nPoints);
        CopyIn(m_current, v.m_points.get(), v.m_nPoints);
        m_current.swap(shown);
    }
    std::vector<CurvePoint> m_current;
};

// A refinement or reverse step. It keeps the previous polygon it replaced and,
// when the backup dropped them, the static flags of the polygon it refined:
// undone, the polygon comes back from the backup; redone, the rule runs
// again on it, which gives the same bits. A large previous polygon is kept
// by taking its whole array, which the workspace replaces with a spare one,
// so that the step copies nothing and faults in no new pages; a small one is
// copied.
class RefineStep final : public EditStep {
  public:
    RefineStep(std::string_view name, PolygonRule rule, int scheme, bool unflag, ArrayPool& pool)
        : EditStep(std::string(name)), m_rule(rule), m_scheme(scheme), m_unflag(unflag),
          m_pool(pool) {}
    ~RefineStep() override { m_pool.Give(std::move(m_kept)); }

    // The first time, before the step: what it is going to replace. Short of
    // memory it throws before the workspace changes.
    void Keep(Workspace& v) {
        m_count = v.m_nPoints;
        if (m_count <= 0)
            return; // the backup leaves an empty polygon's previous polygon alone
        m_keptCount = v.m_nPrevPoints;
        if (m_keptCount >= kKeptWhole) {
            m_kept = v.m_pool.Take();
            v.ExchangePrevious(m_kept);
        } else {
            const CurvePoint* prev = v.m_prevPoints.get();
            m_oldPrevious.assign(prev, prev + m_keptCount);
        }
    }

    void Redo(Workspace& v) override {
        const int n = v.m_nPoints;
        if (n > 0) {
            // From the second time on the kept array changes places with the
            // backup again (Keep did it the first time).
            if (m_flagsKept && m_kept.data)
                v.ExchangePrevious(m_kept);
            if (m_unflag) {
                // The backup receives the polygon with its flags cleared; the
                // polygon's own records become scratch once the result takes
                // their place.
                const CurvePoint* p = v.m_points.get();
                CurvePoint* prev = v.m_prevPoints.get();
                const bool first = !m_flagsKept;
                // The list's room first, so that running short of memory
                // leaves the backup as it was.
                if (first)
                    m_statics.reserve(static_cast<std::size_t>(
                        std::count_if(p, p + n, [](const CurvePoint& q) { return q.bStatic; })));
                for (int i = 0; i < n; ++i) {
                    prev[i] = {p[i].x, p[i].y, false};
                    if (first && p[i].bStatic)
                        m_statics.push_back(i);
                }
                v.SetPreviousCount(n);
            } else {
                v.BackupPoints();
            }
        }
        m_flagsKept = true;
        // The result is built in m_work, which then changes places with
        // m_points (both have the same capacity).
        v.m_nPoints = m_rule(v.m_points.get(), n, m_scheme, v.m_work.get());
        v.m_points.swap(v.m_work);
    }

    void Undo(Workspace& v) override {
        if (m_count > 0) {
            CurvePoint* p = v.m_points.get();
            std::memcpy(p, v.m_prevPoints.get(), sizeof(CurvePoint) * Size(m_count));
            for (const int i : m_statics)
                p[i].bStatic = true;
            if (m_kept.data) {
                v.ExchangePrevious(m_kept);
                v.m_nPrevPoints = m_keptCount;
            } else {
                if (!m_oldPrevious.empty())
                    std::memcpy(v.m_prevPoints.get(), m_oldPrevious.data(),
                                sizeof(CurvePoint) * m_oldPrevious.size());
                v.SetPreviousCount(Count(m_oldPrevious.size()));
            }
        }
        v.m_nPoints = m_count;
    }

    // A kept array counts with every record it has held.
    std::size_t Bytes() const override {
        return sizeof(*this) + VectorBytes(m_oldPrevious) + VectorBytes(m_statics) +
               sizeof(CurvePoint) * Size(m_kept.touched);
    }

  private:
    // Previous polygons of at least this many points are kept whole.
    static constexpr int kKeptWhole = 4096;

    PolygonRule m_rule;
    int m_scheme;
    bool m_unflag;
    ArrayPool& m_pool;
    bool m_flagsKept = false;
    int m_count = 0;                       // points of the polygon it refined
    int m_keptCount = 0;                   // points of the previous polygon it replaced
    PooledArray m_kept;                    // that polygon's array, or the backup's
    std::vector<CurvePoint> m_oldPrevious; // that polygon, when it is small
    std::vector<int> m_statics;            // static points the backup dropped
};

} // namespace

WorkspaceEdits::WorkspaceEdits(Workspace& ws) : m_ws(ws) {
    m_history.SetKeptBeside([&ws] { return ws.m_pool.Bytes(); });
}

void WorkspaceEdits::Record(std::unique_ptr<EditStep> step) {
    if (m_compound)
        m_compound->Add(std::move(step));
    else
        m_history.Push(std::move(step));
}

void WorkspaceEdits::AppendPoint(CurvePoint p) {
    m_ws.m_journal.Everything();
    FinishPending();
    const int index = m_ws.m_nPoints;
    m_ws.m_points[Size(index)] = p;
    ++m_ws.m_nPoints;
    Record(std::make_unique<AppendStep>(index, p));
}

void WorkspaceEdits::InsertPoint(int index, CurvePoint p) {
    m_ws.m_journal.Everything();
    FinishPending();
    InsertAt(m_ws, index, p);
    Record(std::make_unique<InsertStep>(index, p));
}

void WorkspaceEdits::RemovePoint(int index) {
    m_ws.m_journal.Everything();
    FinishPending();
    const int count = m_ws.m_nPoints;
    const CurvePoint removed = m_ws.m_points[Size(index)];
    RemoveAt(m_ws, index);
    Record(std::make_unique<DeleteStep>(index, count, removed));
}

void WorkspaceEdits::ToggleStatic(int index) {
    m_ws.m_journal.Everything();
    FinishPending();
    CurvePoint& p = m_ws.m_points[Size(index)];
    p.bStatic = !p.bStatic;
    Record(std::make_unique<ToggleStep>(index));
}

void WorkspaceEdits::MoveDragged(int index, double x, double y) {
    if (m_dragOpen && m_dragIndex != index)
        FinishPending();
    CurvePoint& p = m_ws.m_points[Size(index)];
    if (!m_dragOpen) {
        m_dragOpen = true;
        m_dragIndex = index;
        m_dragBefore = p;
    }
    p.x = x;
    p.y = y;
    m_ws.m_journal.Moved(index);
}

void WorkspaceEdits::EndDrag() {
    FinishPending();
}

void WorkspaceEdits::FinishPending() {
    if (!m_dragOpen)
        return;
    m_dragOpen = false;
    const CurvePoint after = m_ws.m_points[Size(m_dragIndex)];
    // A drag that put the point back where it was changed nothing.
    if (!SamePosition(after, m_dragBefore))
        Record(std::make_unique<DragStep>(m_dragIndex, m_dragBefore, after));
}

void WorkspaceEdits::RemoveLast() {
    m_ws.m_journal.Everything();
    FinishPending();
    if (m_ws.m_nPoints <= 0)
        return;
    const int index = m_ws.m_nPoints - 1;
    --m_ws.m_nPoints;
    Record(std::make_unique<RemoveLastStep>(index, m_ws.m_points[Size(index)]));
}

void WorkspaceEdits::Clear() {
    m_ws.m_journal.Everything();
    FinishPending();
    if (m_ws.m_nPoints == 0 && m_ws.m_nPrevPoints == 0)
        return;
    const CurvePoint* p = m_ws.m_points.get();
    const CurvePoint* prev = m_ws.m_prevPoints.get();
    auto step =
        std::make_unique<ClearStep>(std::vector<CurvePoint>(p, p + m_ws.m_nPoints),
                                    std::vector<CurvePoint>(prev, prev + m_ws.m_nPrevPoints));
    m_ws.m_nPoints = 0;
    m_ws.m_nPrevPoints = 0;
    Record(std::move(step));
}

void WorkspaceEdits::ClearStaticFlags() {
    m_ws.m_journal.Everything();
    FinishPending();
    CurvePoint* p = m_ws.m_points.get();
    std::vector<int> cleared;
    for (int i = 0; i < m_ws.m_nPoints; ++i) {
        if (p[i].bStatic) {
            cleared.push_back(i);
            p[i].bStatic = false;
        }
    }
    if (!cleared.empty())
        Record(std::make_unique<FlagsStep>(std::move(cleared)));
}

void WorkspaceEdits::ReplaceWithLoaded(int count) {
    m_ws.m_journal.Everything();
    FinishPending();
    // The step is made before the workspace changes: short of memory, the
    // polygon stays as it was.
    const CurvePoint* old = m_ws.m_points.get();
    auto step =
        std::make_unique<ExchangeStep>("Load", std::vector<CurvePoint>(old, old + m_ws.m_nPoints));
    m_ws.m_points.swap(m_ws.m_work);
    m_ws.m_nPoints = count;
    Record(std::move(step));
}

void WorkspaceEdits::Refinement(std::string_view name, PolygonRule rule, int scheme,
                                bool unflagBackup) {
    m_ws.m_journal.Everything();
    FinishPending();
    auto step = std::make_unique<RefineStep>(name, rule, scheme, unflagBackup, m_ws.m_pool);
    step->Keep(m_ws);
    step->Redo(m_ws);
    Record(std::move(step));
}

void WorkspaceEdits::BeginStep(std::string_view name) {
    if (m_compoundDepth++ > 0)
        return;
    FinishPending();
    m_compound = std::make_unique<CompoundStep>(std::string(name));
}

void WorkspaceEdits::EndStep() {
    if (m_compoundDepth == 0 || --m_compoundDepth > 0)
        return;
    std::unique_ptr<CompoundStep> step = std::move(m_compound);
    if (step->Empty())
        return;
    // Called while unwinding too (a command's guard): it must not throw.
    try {
        m_history.Push(std::move(step));
    } catch (const std::bad_alloc&) {
        // The history is emptied before its listener runs, which may be
        // short of memory too.
        try {
            m_history.Clear();
        } catch (const std::bad_alloc&) {
        }
    }
}

void WorkspaceEdits::Forget() {
    m_dragOpen = false;
    m_compound.reset();
    m_compoundDepth = 0;
    m_history.Clear();
}

std::string StepLogEntry(std::string_view firstLine, int count, bool closed) {
    std::string entry(firstLine);
    entry += "\tnew total points = ";
    entry += std::to_string(count);
    entry += "\r\n";
    entry += closed ? "\tpolygon is closed" : "\tpolygon is open";
    return entry;
}
