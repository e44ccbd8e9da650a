// SPDX-License-Identifier: MIT
// A windowless OpenGL context (EGL on Mesa's surfaceless platform) with a
// framebuffer object, to draw a view's scene into an image without a window:
// for tests and for the headless runner.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "editor/Outcome.h"
#include "render/offscreen/RgbaImage.h"

class CQuorvView;
struct SideViewState;
class GlApi;

class OffscreenGl {
  public:
    // Makes a new context into `context`; not ok, with the reason, when it
    // cannot be had.
    static Outcome Create(std::unique_ptr<OffscreenGl>& context);
    ~OffscreenGl();
    OffscreenGl(const OffscreenGl&) = delete;
    OffscreenGl& operator=(const OffscreenGl&) = delete;

    // Binds the context and a framebuffer of width x height (both at least
    // 1), with 8-bit RGB colour and a 24-bit depth buffer unless `depth` is
    // false. False on failure.
    bool Bind(int width, int height, bool depth = true);
    // Releases the context from the thread.
    void Release();
    // Waits until the drawing is done (glFinish).
    void Finish();
    // Waits for the drawing and reads the bound framebuffer back.
    RgbaImage Read();

    // A resize followed by a paint, as the canvas does: binds, calls
    // OnSize and OnDraw for the view and its side views through `gl`, reads
    // the picture and releases. Nothing for a size below 1 x 1 or when
    // binding fails. Without side views, the scene is drawn with them off.
    std::optional<RgbaImage> Render(CQuorvView& view, SideViewState& sides, int width, int height,
                                    GlApi& gl, bool depth = true);
    std::optional<RgbaImage> Render(CQuorvView& view, int width, int height, GlApi& gl,
                                    bool depth = true);

    // The GL renderer's name, for messages.
    std::string RendererName();

  private:
    OffscreenGl() = default;
    void DeleteFramebuffer();

    void* m_display = nullptr;
    void* m_context = nullptr;
    unsigned m_fbo = 0;
    unsigned m_colour = 0;
    unsigned m_depth = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_hasDepth = false;
};
