// SPDX-License-Identifier: MIT
// Straight forwarding to OpenGL 1.1 immediate mode.
#include "render/ImmediateGl.h"

#include <GL/gl.h>

// Hands each drawing call to the current context with enum values unconverted, which these
// assertions justify at compile time. Viewport alone does more: it also reloads the projection
// with the sub-pixel shift, which depends on the size.
static_assert(kGlPoints == GL_POINTS && kGlLines == GL_LINES);
static_assert(kGlColorBufferBit == GL_COLOR_BUFFER_BIT && kGlDepthBufferBit == GL_DEPTH_BUFFER_BIT);
static_assert(kGlScissorTest == GL_SCISSOR_TEST);

void ImmediateGl::Clear(unsigned mask) {
    glClear(mask);
}
void ImmediateGl::Color3f(float r, float g, float b) {
    glColor3f(r, g, b);
}
void ImmediateGl::Begin(unsigned mode) {
    glBegin(mode);
}
void ImmediateGl::End() {
    glEnd();
}
void ImmediateGl::Vertex2f(float x, float y) {
    glVertex2f(x, y);
}
void ImmediateGl::Rectf(float x1, float y1, float x2, float y2) {
    glRectf(x1, y1, x2, y2);
}
void ImmediateGl::Flush() {
    glFlush();
}
void ShiftVerticesIntoPixels(int width, int height) {
    // An empty viewport would divide by zero below; the earlier projection stays.
    if (width < 1 || height < 1)
        return;
    // Two GL units span the viewport; the canvas's y runs down, GL's up.
    glMatrixMode(GL_PROJECTION);
    // Start afresh, or repeated calls would add up their shifts.
    glLoadIdentity();
    // At width 800, x moves by 0.125 / 800 = 0.00015625 GL units, 1/16 pixel.
    glTranslated(2.0 * kVertexShift / width, -2.0 * kVertexShift / height, 0.0);
    // LoadIdentity resets whichever matrix is current; with the projection left selected it would
    // erase the shift.
    glMatrixMode(GL_MODELVIEW);
}

void ImmediateGl::Viewport(int x, int y, int width, int height) {
    glViewport(x, y, width, height);
    ShiftVerticesIntoPixels(width, height);
}
void ImmediateGl::LoadIdentity() {
    glLoadIdentity();
}
void ImmediateGl::Scissor(int x, int y, int width, int height) {
    glScissor(x, y, width, height);
}
void ImmediateGl::Enable(unsigned cap) {
    glEnable(cap);
}
void ImmediateGl::Disable(unsigned cap) {
    glDisable(cap);
}
