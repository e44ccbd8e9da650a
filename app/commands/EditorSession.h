// SPDX-License-Identifier: MIT
// One editing session on a canvas: the canvas view (with its workspace and
// state), the side views drawn beside it and the log its steps write to.
// The window's canvas, the script runner and the tests each own one; the
// command table runs its commands on it.
#pragma once

#include <functional>

#include "editor/CQuorvView.h"
#include "render/SceneInput.h"
#include "render/SideViewState.h"

class CLogView;

class EditorSession {
  public:
    explicit EditorSession(ViewHost& host, CLogView* log = nullptr) : view(host, log) {}
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    CQuorvView view;
    SideViewState sides;
    // Curve > Scheme Family...: asks for a family member, which then goes
    // into sides (m_previewFamily, m_previewParameters) for the family step
    // and the family preview; null where nobody can be asked (scripts).
    std::function<void(EditorSession&)> chooseFamily;

    CLogView* Log() const noexcept { return view.Log(); }
    SceneInput Scene() noexcept { return {view, sides}; }
};
