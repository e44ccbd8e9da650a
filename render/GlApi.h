// SPDX-License-Identifier: MIT
// The OpenGL 1.1 calls the scene uses, as one interface, so the same drawing
// code can go to the real GL, to a recorder in tests, or to a batched
// back-end.
#pragma once

#include <optional>

// Values of the GL enums the scene passes.
inline constexpr unsigned kGlPoints = 0x0000;
inline constexpr unsigned kGlLines = 0x0001;
inline constexpr unsigned kGlDepthBufferBit = 0x00000100;
inline constexpr unsigned kGlColorBufferBit = 0x00004000;
inline constexpr unsigned kGlScissorTest = 0x0C11;

// How far the GL back-ends move every vertex in window pixels (x to the
// right, y down the canvas) from where the scene's conversion puts it: a
// whole canvas coordinate then lies 1/16 of a pixel inside its pixel, off
// every edge, centre and diamond boundary a rasteriser breaks ties on
// (docs/internals.md, "One pixel for each whole coordinate").
inline constexpr double kVertexShift = 0.0625;

// A GL viewport, in window pixels.
struct CullViewport {
    int x = 0, y = 0, width = 0, height = 0;
    // The window position of GL coordinate (-1, -1) less the viewport's
    // corner: what the back-end's shift adds (0 for a back-end without one).
    double shiftX = 0.0, shiftY = 0.0;
    // Whether the pass runs on every frame (tests and benchmarks that
    // exercise it), or only where it may pay for itself.
    bool always = false;
    // Whether the GL rasterises on the CPU, where every primitive left out
    // saves its fragments too; on a GPU only its submission is saved.
    bool softwareRaster = true;
};

class GlApi {
  public:
    virtual ~GlApi() = default;
    virtual void Clear(unsigned mask) = 0;
    virtual void Color3f(float r, float g, float b) = 0;
    virtual void Begin(unsigned mode) = 0;
    virtual void End() = 0;
    virtual void Vertex2f(float x, float y) = 0;
    virtual void Rectf(float x1, float y1, float x2, float y2) = 0;
    virtual void Flush() = 0;
    virtual void Viewport(int x, int y, int width, int height) = 0;
    virtual void LoadIdentity() = 0;
    // The scissor box in window pixels, and switching a capability (only the
    // scissor test is used) on and off.
    virtual void Scissor(int x, int y, int width, int height) = 0;
    virtual void Enable(unsigned cap) = 0;
    virtual void Disable(unsigned cap) = 0;

    // The viewport the scene's culling pass is to assume when this back-end
    // wants the primitives that later ones cover left out (render/
    // CoverCuller.h); nothing, the default, when everything is to be drawn.
    virtual std::optional<CullViewport> CullingViewport() { return std::nullopt; }
};
