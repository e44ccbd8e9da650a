// SPDX-License-Identifier: MIT
// Vertex-array drawing of the scene with depth levels in drawing order.
#include "render/BatchedGl.h"

#include "render/ImmediateGl.h"

#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "render/CoverCuller.h"

BatchedGl::BatchedGl(std::size_t chunkVertices, int maxLevels)
    : m_chunk(std::max<std::size_t>(chunkVertices & ~std::size_t{3}, 4)), m_levelCap(maxLevels) {
    m_points.reserve(m_chunk);
    m_lines.reserve(m_chunk + 2);
    m_quads.reserve(m_chunk);
}

std::size_t BatchedGl::ReservedBytes() const {
    return (m_points.capacity() + m_lines.capacity() + m_quads.capacity()) * sizeof(Vertex);
}

void BatchedGl::ReadDepthBits() {
    GLint bits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    m_configured = true;
    if (bits < 4) {
        m_direct = true;
        return;
    }
    m_direct = false;
    // Levels four depth units apart: z = 1 - level * 2^(3 - bits) gives a
    // window depth of 1 - level * 2^(2 - bits), exact in float. Beyond 24
    // bits the 24-bit spacing is kept, since z has 24 significant bits.
    const int d = std::min<int>(bits, 24);
    m_zStep = static_cast<float>(1.0 / static_cast<double>(1 << (d - 3)));
    m_maxLevel = (1 << (d - 2)) - 1;
    if (m_levelCap > 0)
        m_maxLevel = std::min(m_maxLevel, m_levelCap);
}

void BatchedGl::DrawPending() {
    if (m_points.empty() && m_lines.empty() && m_quads.empty())
        return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    auto draw = [](GLenum mode, std::vector<Vertex>& v) {
        if (v.empty())
            return;
        glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &v[0].x);
        glColorPointer(3, GL_FLOAT, sizeof(Vertex), &v[0].r);
        glDrawArrays(mode, 0, static_cast<GLsizei>(v.size()));
        v.clear();
    };
    draw(GL_QUADS, m_quads);
    draw(GL_LINES, m_lines);
    draw(GL_POINTS, m_points);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_DEPTH_TEST);
}

// Opens a new run when the colour differs from the last run's; clears the
// depth buffer when the levels are used up.
void BatchedGl::NextLevel() {
    if (m_runOpen && m_r == m_runR && m_g == m_runG && m_b == m_runB)
        return;
    if (m_level >= m_maxLevel) {
        // Only called between batches, so everything pending is complete.
        DrawPending();
        glClear(GL_DEPTH_BUFFER_BIT);
        ++m_depthWraps;
        m_level = 0;
    }
    ++m_level;
    m_z = static_cast<float>(1.0 - m_level * static_cast<double>(m_zStep));
    m_runR = m_r;
    m_runG = m_g;
    m_runB = m_b;
    m_runOpen = true;
}

void BatchedGl::Push(std::vector<Vertex>& v, float x, float y) {
    v.push_back({x, y, m_z, m_r, m_g, m_b});
}

void BatchedGl::Clear(unsigned mask) {
    DrawPending();
    // The calibration's picture is wiped by this clear; only a whole
    // frame's clear will do (a partial frame keeps what lies outside its
    // scissor box).
    if (m_cullMode == CullMode::Auto && !m_linesHold && (mask & GL_COLOR_BUFFER_BIT) != 0 &&
        glIsEnabled(GL_SCISSOR_TEST) == GL_FALSE &&
        m_viewport.width >= CoverCuller::kCalibrationArea &&
        m_viewport.height >= CoverCuller::kCalibrationArea)
        m_linesHold = CalibrateLines();
    glClear(mask);
    // The framebuffer may differ from paint to paint.
    ReadDepthBits();
    if (mask & GL_DEPTH_BUFFER_BIT) {
        m_level = 0;
        m_runOpen = false;
    }
}

void BatchedGl::Color3f(float r, float g, float b) {
    m_r = r;
    m_g = g;
    m_b = b;
    if (m_direct || m_batch == Batch::Direct)
        glColor3f(r, g, b);
}

void BatchedGl::Begin(unsigned mode) {
    if (!m_configured)
        ReadDepthBits();
    if (m_direct) {
        glBegin(mode);
        return;
    }
    if (mode == GL_POINTS || mode == GL_LINES) {
        NextLevel();
        m_batch = mode == GL_POINTS ? Batch::Points : Batch::Lines;
        return;
    }
    // Other primitives are not batched: draw what is pending, then this one
    // as it comes, with no depth test, covering what came before.
    DrawPending();
    m_runOpen = false;
    m_batch = Batch::Direct;
    glColor3f(m_r, m_g, m_b);
    glBegin(mode);
}

void BatchedGl::End() {
    if (m_direct || m_batch == Batch::Direct) {
        glEnd();
    } else if (m_batch == Batch::Lines) {
        // GL drops the unpaired last vertex of a lines batch.
        if (m_lines.size() % 2 != 0)
            m_lines.pop_back();
    }
    m_batch = Batch::None;
}

void BatchedGl::Vertex2f(float x, float y) {
    switch (m_batch) {
    case Batch::Points:
        if (m_points.size() >= m_chunk)
            DrawPending();
        Push(m_points, x, y);
        break;
    case Batch::Lines:
        // A full array is drawn only between segments: the lines array
        // holds only whole segments outside a batch, so an even size is a
        // segment boundary (it has room for one vertex past the chunk).
        if (m_lines.size() % 2 == 0 && m_lines.size() >= m_chunk)
            DrawPending();
        // A segment of zero length exits no pixel's diamond and so produces
        // no fragment: leave it out.
        if (m_lines.size() % 2 != 0 && m_lines.back().x == x && m_lines.back().y == y) {
            m_lines.pop_back();
            break;
        }
        Push(m_lines, x, y);
        break;
    default:
        glVertex2f(x, y);
        break;
    }
}

void BatchedGl::Rectf(float x1, float y1, float x2, float y2) {
    if (!m_configured)
        ReadDepthBits();
    if (m_direct) {
        glRectf(x1, y1, x2, y2);
        return;
    }
    NextLevel();
    if (m_quads.size() + 4 > m_chunk)
        DrawPending();
    // The corner order of glRectf.
    Push(m_quads, x1, y1);
    Push(m_quads, x2, y1);
    Push(m_quads, x2, y2);
    Push(m_quads, x1, y2);
}

void BatchedGl::Flush() {
    DrawPending();
    glFlush();
}

// State changes apply from here on: what is pending is drawn first.
void BatchedGl::Scissor(int x, int y, int width, int height) {
    DrawPending();
    glScissor(x, y, width, height);
}
void BatchedGl::Enable(unsigned cap) {
    DrawPending();
    glEnable(cap);
}
void BatchedGl::Disable(unsigned cap) {
    DrawPending();
    glDisable(cap);
}

void BatchedGl::Viewport(int x, int y, int width, int height) {
    DrawPending();
    glViewport(x, y, width, height);
    ShiftVerticesIntoPixels(width, height);
    m_viewport = {x, y, width, height, kVertexShift, -kVertexShift};
}

void BatchedGl::LoadIdentity() {
    DrawPending();
    glLoadIdentity();
}

void BatchedGl::SetCulling(CullMode mode) noexcept {
    m_cullMode = mode;
}

bool BatchedGl::CalibrateLines() {
    // The square and dot rules hold for any rasteriser whose snapping is
    // monotone, with a sub-pixel grid at least as fine as the pass's slack.
    GLint subpixelBits = 0;
    glGetIntegerv(GL_SUBPIXEL_BITS, &subpixelBits);
    if (subpixelBits < CoverCuller::kLeastSubpixelBits)
        return false;
    constexpr int kMost = 20 * CoverCuller::kCalibrationCell;
    // Drawn with the frames' own shift of every vertex, over the area.
    const CullViewport area{m_viewport.x,
                            m_viewport.y,
                            std::min(m_viewport.width, kMost),
                            std::min(m_viewport.height, kMost),
                            kVertexShift,
                            -kVertexShift};
    glViewport(area.x, area.y, area.width, area.height);
    ShiftVerticesIntoPixels(area.width, area.height);
    glColor3f(1, 1, 1);
    std::vector<unsigned char> rgba(static_cast<std::size_t>(area.width) * area.height * 4);
    bool hold = true;
    const int rounds = CoverCuller::CalibrationRounds(area);
    for (int round = 0; round < rounds && hold; ++round) {
        const auto lines = CoverCuller::CalibrationScene(area, round);
        glClear(GL_COLOR_BUFFER_BIT);
        glBegin(GL_LINES);
        for (const CoverCuller::CalibrationLine& l : lines) {
            glVertex2f(l.x0, l.y0);
            glVertex2f(l.x1, l.y1);
        }
        glEnd();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(area.x, area.y, area.width, area.height, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
        hold = CoverCuller::LinesHold(area, lines, [&](long long x, long long y) {
            x -= area.x;
            y -= area.y;
            if (x < 0 || y < 0 || x >= area.width || y >= area.height)
                return false;
            return rgba[static_cast<std::size_t>(y * area.width + x) * 4] != 0;
        });
    }
    glViewport(m_viewport.x, m_viewport.y, m_viewport.width, m_viewport.height);
    ShiftVerticesIntoPixels(m_viewport.width, m_viewport.height);
    glColor3f(m_r, m_g, m_b);
    return hold;
}

void BatchedGl::AssumeRenderer(bool software) noexcept {
    m_softwareRenderer = software;
    m_linesHold = true;
}

std::optional<CullViewport> BatchedGl::CullingViewport() {
    bool cull = m_cullMode == CullMode::On;
    if (m_cullMode == CullMode::Auto) {
        if (!m_softwareRenderer) {
            const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
            // No answer (no current context): software is the safe guess, as
            // the pass never changes a pixel.
            m_softwareRenderer = name == nullptr || IsSoftwareRenderer(name);
        }
        cull = m_linesHold.value_or(false);
    }
    if (!cull)
        return std::nullopt;
    CullViewport v = m_viewport;
    v.always = m_cullMode == CullMode::On;
    v.softwareRaster = m_softwareRenderer.value_or(true);
    return v;
}

std::optional<CullMode> ParseCullMode(const std::string& name) {
    if (name == "auto")
        return CullMode::Auto;
    if (name == "on")
        return CullMode::On;
    if (name == "off")
        return CullMode::Off;
    return std::nullopt;
}

bool IsSoftwareRenderer(const std::string& renderer) {
    // Mesa's software rasterisers name themselves so; other software GLs
    // say "software" or "Software".
    for (const char* word : {"llvmpipe", "softpipe", "swrast", "Software", "software"})
        if (renderer.find(word) != std::string::npos)
            return true;
    return false;
}
