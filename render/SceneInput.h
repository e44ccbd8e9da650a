// SPDX-License-Identifier: MIT
// What the drawing reads: the canvas view (its workspace, its state and its
// map) and the side views beside it, which a paint computes into their own
// buffers. The drawing changes nothing of the view.
#pragma once

#include "editor/CQuorvView.h"
#include "render/SideViewState.h"

struct SceneInput {
    const CQuorvView& view;
    SideViewState& sides;

    const Workspace& Model() const noexcept { return view.Model(); }
    const ViewState& State() const noexcept { return view.State(); }
    const ViewMap& Map() const noexcept { return view.Map(); }
};
