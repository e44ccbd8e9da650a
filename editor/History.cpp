// SPDX-License-Identifier: MIT
// The undo and redo stacks and their bound.
#include "editor/History.h"

// Going backwards gives each part the workspace just as its own Redo left it: parts A, B are
// undone B first, then A.
void CompoundStep::Undo(Workspace& ws) {
    for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it)
        (*it)->Undo(ws);
}

void CompoundStep::Redo(Workspace& ws) {
    for (const auto& step : m_steps)
        step->Redo(ws);
}

std::size_t CompoundStep::Bytes() const {
    // Capacity rather than size, so that pointer slots reserved but unused count too.
    std::size_t bytes = sizeof(*this) + m_steps.capacity() * sizeof(m_steps[0]);
    for (const auto& step : m_steps)
        bytes += step->Bytes();
    return bytes;
}

void History::Push(std::unique_ptr<EditStep> step) {
    for (const auto& s : m_redo)
        m_bytes -= s->Bytes();
    m_redo.clear();
    // Read before the move below, which leaves `step` null.
    m_bytes += step->Bytes();
    m_undo.push_back(std::move(step));
    Trim();
    Changed();
}

const EditStep* History::NextUndo() const noexcept {
    return m_undo.empty() ? nullptr : m_undo.back().get();
}

const EditStep* History::NextRedo() const noexcept {
    return m_redo.empty() ? nullptr : m_redo.back().get();
}

EditStep* History::TakeUndo() {
    if (m_undo.empty())
        return nullptr;
    // Only ownership moves, so the step keeps its address, and m_bytes, a sum over both stacks,
    // stays right.
    m_redo.push_back(std::move(m_undo.back()));
    m_undo.pop_back();
    return m_redo.back().get();
}

EditStep* History::TakeRedo() {
    if (m_redo.empty())
        return nullptr;
    m_undo.push_back(std::move(m_redo.back()));
    m_redo.pop_back();
    return m_undo.back().get();
}

void History::Settled() {
    // A step that exchanges polygons with the workspace holds the other one
    // now; only such a step changes its size, and there is one at a time.
    Recount();
    Trim();
    Changed();
}

void History::Clear() {
    m_undo.clear();
    m_redo.clear();
    m_bytes = 0;
    Changed();
}

void History::Recount() {
    std::size_t bytes = 0;
    for (const auto& s : m_undo)
        bytes += s->Bytes();
    for (const auto& s : m_redo)
        bytes += s->Bytes();
    m_bytes = bytes;
}

void History::Trim() {
    const auto over = [this] {
        const std::size_t beside = m_keptBeside ? m_keptBeside() : 0;
        return m_bytes + beside > kMaxBytes;
    };
    // Redo steps count towards both bounds but are never dropped here, so the total can stay over
    // kMaxBytes once one undo step is left. With 1000 steps to undo, a push makes 1001 and the
    // oldest goes.
    while (m_undo.size() > 1 && (m_undo.size() + m_redo.size() > kMaxSteps || over())) {
        // Must equal what was added for this step, or the unsigned total drifts or wraps; hence
        // Settled recounts before it trims.
        m_bytes -= m_undo.front()->Bytes();
        m_undo.pop_front();
    }
}

void History::Changed() {
    if (m_listener)
        m_listener();
}
