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
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/GlApi.h"
#include "render/MarkerCulling.h"
#include "render/PixelToGl.h"

class BatchedGl : public GlApi, public MarkerCulling {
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
    const std::uint8_t* VisibleMarkers(const CurvePoint* points, int n, float halfWidth,
                                       float halfHeight, bool markers) override;

    // How many of each primitive the last VisibleMarkers left in.
    struct Drawn {
        long long squares = 0, circles = 0, points = 0, segments = 0;
    };
    const Drawn& LastDrawn() const { return m_drawn; }

    // Bytes held by the vertex arrays and the circle bookkeeping; the
    // arrays are reserved once and never grow.
    std::size_t ReservedBytes() const;

    // Segments of circles left out, since construction.
    long long CircleSegmentsLeftOut() const { return m_circleSegmentsLeftOut; }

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
    void NextCircle(int from);
    void StartCircleMatch();
    bool CircleVertexMatches(float x, float y) const;
    bool CircleSegmentHidden() const;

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
    long long m_circleSegmentsLeftOut = 0;
    double m_pointSlack = 1.0 / 64; // pixels of uncertainty of a point's position

    int m_viewX = 0;
    int m_viewY = 0;
    int m_viewWidth = 0;
    int m_viewHeight = 0;
    std::vector<std::uint8_t> m_visible;
    std::vector<std::uint64_t> m_centres; // circle centres seen, one bit a pixel
    std::vector<std::uint64_t> m_covered; // window pixels certainly drawn by later primitives

    // Segments of the circles left in that later primitives cover, bit k
    // for segment k, by point; and the next such circle the scene draws.
    static constexpr int kCircleVertices = 28;
    std::vector<std::uint16_t> m_circleHidden;
    const CurvePoint* m_cullPoints = nullptr;
    int m_cullCount = 0;
    PixelToGl m_cullMap{1, 1};
    int m_circleCursor = -1;
    float m_circleVertices[2 * kCircleVertices] = {};
    int m_batchVertex = 0;      // vertices of the current lines batch so far
    bool m_circleMatch = false; // the batch is the expected circle so far
    Drawn m_drawn;
};
