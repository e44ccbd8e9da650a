// SPDX-License-Identifier: MIT
// The retained canvas: a host's last frame kept between paints. It listens
// to the view's edits, redraws only the pixels a mouse edit changed, and
// names the units near a click from its tile index.
#pragma once

#include <memory>
#include <vector>

#include "editor/EditObserver.h"

class CQuorvView;
class GlApi;
struct SideViewState;
class RetainedFrame;
struct PixelBox;
struct SideViewFrame;

// A host that keeps its frame buffer between paints (the canvas widget, the
// runner's offscreen renderer, the tests) owns one per view and draws each
// repaint with Draw. The view must outlive it.
class RetainedCanvas : public EditObserver {
  public:
    // Registers with the view as its edit observer; the destructor
    // unregisters. The side views are those drawn beside the view's polygon.
    RetainedCanvas(CQuorvView& view, SideViewState& sides);
    ~RetainedCanvas() override;
    RetainedCanvas(const RetainedCanvas&) = delete;
    RetainedCanvas& operator=(const RetainedCanvas&) = delete;

    CQuorvView& View() const noexcept { return m_view; }

    // Draws the view's scene into the host's frame buffer: after a mouse
    // edit that changed a few primitives only the damaged box is drawn again
    // (scissored), otherwise the whole scene as OnDraw does. The frame
    // buffer is deviceWidth x deviceHeight device pixels, the viewport the
    // scene is mapped to (0: the canvas's own size, one device pixel to each
    // canvas pixel); a smaller one than the canvas paints whole. True when
    // the frame was partial. Afterwards the frame buffer counts as holding
    // this frame, until FrameLost.
    bool Draw(GlApi& gl, int deviceWidth = 0, int deviceHeight = 0);
    // The host's frame buffer is new or lost (the first frame, a new size,
    // a new context): it holds nothing to build on, and the next frame is
    // painted whole.
    void FrameLost() noexcept;
    // Makes the next frame a full paint and drops the spatial index; every
    // change other than a mouse edit does this (through the view's Repaint),
    // and so must code that writes the workspace behind the view's back.
    void Invalidate() noexcept;
    // Frames drawn so far, partial and full.
    long long PartialFrames() const noexcept;
    long long FullFrames() const noexcept;

    // --- EditObserver ----------------------------------------------------
    void UnitsChanging(const CQuorvView& view, int lo, int hi) override;
    void UnitsChanged(const CQuorvView& view, int delta) override;
    void EverythingChanged() override;
    // From the tile index of the current polygon; null when there is no
    // index or the square around (x, y) is not wholly within the canvas and
    // its margin, where units off the canvas are not listed.
    const std::vector<int>* UnitsNear(const CQuorvView& view, int x, int y, int reach) override;

  private:
    // The scissored redraw of one damaged box, of canvas w x h on a
    // dw x dh frame buffer, the scissor test enabled.
    void DrawDamage(GlApi& gl, const PixelBox& box, int w, int h, int dw, int dh, bool sideViews,
                    const SideViewFrame& views);

    CQuorvView& m_view;
    SideViewState& m_sides;
    std::unique_ptr<RetainedFrame> m_frame;
};
