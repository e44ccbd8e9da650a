// SPDX-License-Identifier: MIT
// The GL back-end that forwards every call unchanged to the OpenGL of the
// current context, in the order the scene issues them.
#pragma once

#include "render/GlApi.h"

// Sets the projection matrix of the current context to the move of every
// vertex by kVertexShift window pixels (right, and down the canvas) in a
// viewport of width x height pixels; the model-view matrix stays current.
void ShiftVerticesIntoPixels(int width, int height);

class ImmediateGl : public GlApi {
  public:
    void Clear(unsigned mask) override;
    void Color3f(float r, float g, float b) override;
    void Begin(unsigned mode) override;
    void End() override;
    void Vertex2f(float x, float y) override;
    void Rectf(float x1, float y1, float x2, float y2) override;
    void Flush() override;
    void Viewport(int x, int y, int width, int height) override;
    void LoadIdentity() override;
    void Scissor(int x, int y, int width, int height) override;
    void Enable(unsigned cap) override;
    void Disable(unsigned cap) override;
};
