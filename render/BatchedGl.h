// SPDX-License-Identifier: MIT
// A GL back-end that gathers the scene's primitives into OpenGL 1.1 vertex
// arrays and draws them in a few glDrawArrays calls, with the same pixels as
// drawing them one by one.
//
// Later primitives cover earlier ones. To keep that order while drawing by
// type, each run of primitives of one colour gets a depth level that falls
// along the sequence, and the arrays are drawn with the depth test GL_LESS:
// wherever two primitives overlap, the later one is nearer and wins, and
// within a run the winner has the same colour either way. When the levels run
// out, the arrays are drawn and only the depth buffer is cleared. Without a
// depth buffer every call goes straight to GL instead.
//
// It also says whether the scene should leave out covered primitives first:
// on a software rasteriser every primitive left out saves its setup and its
// fragments; a hardware GL draws the arrays faster than the pass could sort
// them out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/GlApi.h"

// Whether the scene culls before drawing: by the GL renderer and a
// calibration of the culling's line rules against it, always (on every
// frame, without the calibration: for tests and benchmarks) or never.
enum class CullMode { Auto, On, Off };

// "auto", "on" or "off"; nothing for any other text.
std::optional<CullMode> ParseCullMode(const std::string& name);

// Whether a GL renderer (GL_RENDERER) rasterises in software.
bool IsSoftwareRenderer(const std::string& renderer);

class BatchedGl : public GlApi {
  public:
    // `chunkVertices`: vertices each array holds before it is drawn (sized
    // once, reused from paint to paint). `maxLevels`: a cap below the depth
    // buffer's own number of levels, 0 for none (tests use it to force the
    // depth clears).
    explicit BatchedGl(std::size_t chunkVertices = std::size_t{1} << 18, int maxLevels = 0);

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
    // The viewport, when culling is on; in Auto mode that is decided once,
    // by the renderer of the context current at the first paint, and only
    // once the pass's line rules have held against that renderer: at the
    // first full clear of a viewport large enough, a calibration scene
    // (CoverCuller::CalibrationScene) is drawn and read back before the
    // clear wipes it.
    std::optional<CullViewport> CullingViewport() override;

    void SetCulling(CullMode mode) noexcept;
    // For benchmarks: Auto as on a renderer that rasterises in software or
    // not, taking the line rules as held (a GL that draws nothing, as
    // GALLIUM_NOOP's, stands in for a GPU but fails the calibration).
    void AssumeRenderer(bool software) noexcept;

    // Bytes held by the vertex arrays; they are reserved once and never grow.
    std::size_t ReservedBytes() const;

    // Depth clears made because the levels ran out, since construction.
    long long DepthWraps() const { return m_depthWraps; }

  private:
    struct Vertex {
        float x, y, z;
        float r, g, b;
    };
    enum class Batch { None, Points, Lines, Direct };

    void DrawPending();
    void NextLevel();
    void Push(std::vector<Vertex>& v, float x, float y);
    void ReadDepthBits();

    std::size_t m_chunk;
    int m_levelCap;
    std::vector<Vertex> m_points;
    std::vector<Vertex> m_lines;
    std::vector<Vertex> m_quads;

    float m_r = 1, m_g = 1, m_b = 1;             // current colour
    float m_runR = -1, m_runG = -1, m_runB = -1; // colour of the current run
    bool m_runOpen = false;
    int m_level = 0;
    int m_maxLevel = 0;
    float m_zStep = 0;
    float m_z = 1;
    bool m_direct = false;     // no depth buffer: forward everything
    bool m_configured = false; // depth bits read
    Batch m_batch = Batch::None;
    long long m_depthWraps = 0;

    CullMode m_cullMode = CullMode::Auto;
    std::optional<bool> m_softwareRenderer; // read at the first paint in Auto mode
    std::optional<bool> m_linesHold;        // the calibration's answer, once drawn
    bool CalibrateLines();
    CullViewport m_viewport;
};
