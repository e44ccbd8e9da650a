// SPDX-License-Identifier: MIT
// One editing session on a canvas: the canvas view (with its workspace and
// state), the side views drawn beside it and the log its steps write to.
// The window's canvas, the script runner and the tests each own one; the
// command table runs its commands on it.
#pragma once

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

    CLogView* Log() const noexcept { return view.Log(); }
    SceneInput Scene() noexcept { return {view, sides}; }
};
