// SPDX-License-Identifier: MIT
// Small value types the window layer hands to the view's message handlers.
#pragma once

// A position in whole client pixels, as a mouse message carries it.
struct CPoint {
    int x;
    int y;
};
