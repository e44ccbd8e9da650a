// SPDX-License-Identifier: MIT
// The history behind undo and redo: one object per step of the workspace,
// able to take itself back and to do itself again, on a bounded stack of
// steps that can be undone and a stack of those that can be redone.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Workspace;

// The current polygon's units a step changes when it is undone or redone, as
// a mouse edit names them (CQuorvView::BeginLocalEdit and EndLocalEdit): old
// indices lo .. hi before, and by how many points the polygon grows.
struct LocalUnits {
    int lo = 0;
    int hi = 0;
    int delta = 0;
};

class EditStep {
  public:
    explicit EditStep(std::string name) : m_name(std::move(name)) {}
    virtual ~EditStep() = default;
    EditStep(const EditStep&) = delete;
    EditStep& operator=(const EditStep&) = delete;

    // Puts the workspace back as it was before the step, and as it was after
    // it again. Each is called only on the workspace as the other left it.
    virtual void Undo(Workspace& ws) = 0;
    virtual void Redo(Workspace& ws) = 0;
    // The units Undo and Redo change, on the workspace as it is before the
    // call; nothing when they change more than a mouse edit does.
    virtual std::optional<LocalUnits> UndoUnits() const { return std::nullopt; }
    virtual std::optional<LocalUnits> RedoUnits() const { return std::nullopt; }
    // The memory the step holds, itself included.
    virtual std::size_t Bytes() const = 0;

    const std::string& Name() const noexcept { return m_name; }

  private:
    std::string m_name;
};

// Steps done together as one, undone in reverse order ("Butterfly": the flags
// cleared, then the refinement; "Load": the flags, then the new polygon).
class CompoundStep final : public EditStep {
  public:
    explicit CompoundStep(std::string name) : EditStep(std::move(name)) {}
    void Add(std::unique_ptr<EditStep> step) { m_steps.push_back(std::move(step)); }
    bool Empty() const noexcept { return m_steps.empty(); }
    void Undo(Workspace& ws) override;
    void Redo(Workspace& ws) override;
    std::size_t Bytes() const override;

  private:
    std::vector<std::unique_ptr<EditStep>> m_steps;
};

class History {
  public:
    static constexpr std::size_t kMaxSteps = 1000;
    static constexpr std::size_t kMaxBytes = std::size_t{256} << 20;

    History() = default;
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // A step that has been done: it becomes the one to undo, and nothing can
    // be redone any more. The oldest steps go while there are more than
    // kMaxSteps or they hold more than kMaxBytes, the newest always stays.
    void Push(std::unique_ptr<EditStep> step);

    // The step Undo and Redo would take, or null.
    const EditStep* NextUndo() const noexcept;
    const EditStep* NextRedo() const noexcept;
    // Moves the next step from one stack to the other and returns it, for
    // the caller to undo or redo; null when there is none. Call Settled once
    // it has run.
    EditStep* TakeUndo();
    EditStep* TakeRedo();
    // A taken step has run and may hold another amount of memory now.
    void Settled();
    // Every step forgotten: after a change that could not be recorded (short
    // of memory) the steps no longer fit the workspace.
    void Clear();

    std::size_t UndoCount() const noexcept { return m_undo.size(); }
    std::size_t RedoCount() const noexcept { return m_redo.size(); }
    std::size_t Bytes() const noexcept { return m_bytes; }

    // Called after every change of either stack (the Edit menu follows it).
    void SetChangeListener(std::function<void()> listener) { m_listener = std::move(listener); }
    // The memory kept beside the steps for them (the workspace's spare
    // arrays), which counts against kMaxBytes too.
    void SetKeptBeside(std::function<std::size_t()> bytes) { m_keptBeside = std::move(bytes); }

  private:
    void Recount();
    void Trim();
    void Changed();

    std::deque<std::unique_ptr<EditStep>> m_undo;  // oldest first
    std::vector<std::unique_ptr<EditStep>> m_redo; // next to redo last
    std::size_t m_bytes = 0;
    std::function<void()> m_listener;
    std::function<std::size_t()> m_keptBeside;
};
