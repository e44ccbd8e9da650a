// SPDX-License-Identifier: MIT
// A GL back-end that keeps every call with its arguments, so tests can check
// the order and the exact values the scene issues.
#pragma once

#include <iosfwd>
#include <vector>

#include "render/GlApi.h"

// Turns each call on the GL interface into a plain value appended to one list, without reaching a
// driver, so no GL context is needed. The same static makers build the recorded calls and can
// build the expected ones, which keeps unused fields zero on both sides. That matters because
// equality looks at every field. A test runs drawing code against the recorder, then compares its
// list in order.
struct GlCall {
    // The names table in operator<< is indexed by these values; a new op must be added at the same
    // place in both.
    enum class Op {
        Clear,
        Color3f,
        Begin,
        End,
        Vertex2f,
        Rectf,
        Flush,
        Viewport,
        LoadIdentity,
        Scissor,
        Enable,
        Disable
    };
    Op op;
    float f[4] = {0, 0, 0, 0}; // Color3f, Vertex2f, Rectf arguments
    int i[4] = {0, 0, 0, 0};   // Viewport and Scissor arguments
    unsigned mode = 0;         // Clear mask, Begin mode, Enable and Disable capability

    // The makers fill the members by position (op, f, i, mode), so reordering the fields would
    // break them all.
    static GlCall Clear(unsigned mask) { return {Op::Clear, {}, {}, mask}; }
    // The fourth slot is padded with 0, as in every other colour, so that it cannot make two equal
    // colours differ.
    static GlCall Color(float r, float g, float b) { return {Op::Color3f, {r, g, b, 0}, {}, 0}; }
    static GlCall Begin(unsigned m) { return {Op::Begin, {}, {}, m}; }
    static GlCall End() { return {Op::End, {}, {}, 0}; }
    static GlCall Vertex(float x, float y) { return {Op::Vertex2f, {x, y, 0, 0}, {}, 0}; }
    static GlCall Rect(float x1, float y1, float x2, float y2) {
        return {Op::Rectf, {x1, y1, x2, y2}, {}, 0};
    }
    static GlCall Flush() { return {Op::Flush, {}, {}, 0}; }
    static GlCall Viewport(int x, int y, int w, int h) {
        return {Op::Viewport, {}, {x, y, w, h}, 0};
    }
    static GlCall LoadIdentity() { return {Op::LoadIdentity, {}, {}, 0}; }
    static GlCall Scissor(int x, int y, int w, int h) { return {Op::Scissor, {}, {x, y, w, h}, 0}; }
    static GlCall Enable(unsigned cap) { return {Op::Enable, {}, {}, cap}; }
    static GlCall Disable(unsigned cap) { return {Op::Disable, {}, {}, cap}; }

    // Exact comparison, bit for bit on the float arguments' values.
    bool operator==(const GlCall& o) const;
};

// GoogleTest uses this to print calls when a comparison fails.
std::ostream& operator<<(std::ostream& os, const GlCall& c);

class RecordingGl : public GlApi {
  public:
    // Grows in call order and is not emptied here; a test that checks one frame at a time clears
    // it in between.
    std::vector<GlCall> calls;

    void Clear(unsigned mask) override { calls.push_back(GlCall::Clear(mask)); }
    void Color3f(float r, float g, float b) override { calls.push_back(GlCall::Color(r, g, b)); }
    void Begin(unsigned mode) override { calls.push_back(GlCall::Begin(mode)); }
    void End() override { calls.push_back(GlCall::End()); }
    void Vertex2f(float x, float y) override { calls.push_back(GlCall::Vertex(x, y)); }
    void Rectf(float x1, float y1, float x2, float y2) override {
        calls.push_back(GlCall::Rect(x1, y1, x2, y2));
    }
    void Flush() override { calls.push_back(GlCall::Flush()); }
    void Viewport(int x, int y, int w, int h) override {
        calls.push_back(GlCall::Viewport(x, y, w, h));
    }
    void LoadIdentity() override { calls.push_back(GlCall::LoadIdentity()); }
    void Scissor(int x, int y, int w, int h) override {
        calls.push_back(GlCall::Scissor(x, y, w, h));
    }
    void Enable(unsigned cap) override { calls.push_back(GlCall::Enable(cap)); }
    void Disable(unsigned cap) override { calls.push_back(GlCall::Disable(cap)); }
};
