// SPDX-License-Identifier: MIT
// What the view tells whoever keeps a picture of its scene: which units of
// the current polygon a mouse edit changes, or that everything changed.
#pragma once

#include <vector>

class CQuorvView;

// Told of every change of the workspace by the view, as the view host is
// told to repaint: whoever keeps a picture of the scene listens here.
class EditObserver {
  public:
    virtual ~EditObserver() = default;
    // The current polygon's units lo .. hi (old indices, clamped to the polygon) are about to
    // change.
    virtual void UnitsChanging(const CQuorvView& view, int lo, int hi) = 0;
    // They have changed; the polygon grew by delta (negative: shrank): units lo .. hi + delta are
    // the changed ones, units past hi moved by delta.
    virtual void UnitsChanged(const CQuorvView& view, int delta) = 0;
    // Anything else changed (a refinement step, a load, a toggle, a new size): the next frame is
    // painted whole.
    virtual void EverythingChanged() = 0;
    // The units of the current polygon that may lie within `reach` pixels of (x, y), increasing;
    // null when it cannot say (the searches then look at every point).
    virtual const std::vector<int>* UnitsNear(const CQuorvView& view, int x, int y, int reach) = 0;
};
