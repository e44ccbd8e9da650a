// SPDX-License-Identifier: MIT
// The canvas view's own state beside the workspace: what is shown, what the
// mouse buttons do, the drag under way, the canvas's size and the view map.
#pragma once

#include "editor/ViewMap.h"

struct ViewState {
    float m_halfWidth = 0.0f;  // canvas client width * 0.5, set by OnSize
    float m_halfHeight = 0.0f; // canvas client height * 0.5, set by OnSize
    bool m_bDragging = false;
    int m_nDragIndex = 0;
    bool m_bShowMarkers = true;
    bool m_bRightAdds = true;
    bool m_bLeftMoves = true;
    bool m_bShowGrid = true;
    bool m_bShowPrevious = true;
    // How the canvas shows canvas coordinates: 100 % with no pan at start,
    // never stored. Drawing, picking and the retained canvas all read it;
    // the view's zoom operations set it.
    ViewMap m_viewMap;
};
