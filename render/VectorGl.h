// SPDX-License-Identifier: MIT
// The part the vector back-ends share: the scene's GL calls gathered into
// polylines and filled boxes, clipped to the page, and handed in drawing
// order to a drawing target (cairo for the export, QPainter for printing):
// one unit per canvas pixel, the canvas's colours, lines one unit wide,
// points and marker squares as the pixels GL fills.
//
// Line segments of one colour that continue each other (a segment starting
// exactly where an earlier one of the same colour ended, or where one
// began) become one polyline, stroked as one path: the polygon, the previous
// polygon, the preview and each marker circle are one path each, the comb
// one through its tips plus one per tooth. A polyline is
// drawn at the place of its first segment, so within a layer the polygon's
// line lies under its markers where the canvas draws each segment over the
// marker before it. The layers use distinct line colours, so no polyline
// joins pieces of two layers.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "render/GlApi.h"
#include "render/PixelToGl.h"

class VectorGl : public GlApi {
  public:
    // Fills the whole canvas with the background (black, as the canvas's
    // clear colour).
    void Clear(unsigned mask) override;
    void Color3f(float r, float g, float b) override;
    void Begin(unsigned mode) override;
    void End() override;
    void Vertex2f(float x, float y) override;
    void Rectf(float x1, float y1, float x2, float y2) override;
    // Draws everything gathered since the last Flush, in order.
    void Flush() override;
    // The whole scene is drawn onto one page: nothing to set.
    void Viewport(int, int, int, int) override {}
    void LoadIdentity() override {}
    void Scissor(int, int, int, int) override {}
    void Enable(unsigned) override {}
    void Disable(unsigned) override {}

  protected:
    struct Colour {
        float r, g, b;
    };

    // `map` is the scene's conversion of pixels to GL coordinates; the
    // target's user space is the canvas in pixels (origin top left), the
    // page from (0, 0) to (PageWidth(), PageHeight()).
    explicit VectorGl(PixelToGl map) : m_map(map) {}
    double PageWidth() const { return 2.0 * m_map.hw; }
    double PageHeight() const { return 2.0 * m_map.hh; }

    // What a target draws, in the order Flush gives it. The page painted
    // black.
    virtual void PaintBackground() = 0;
    // A box filled with the colour, w and h not negative.
    virtual void FillBox(Colour colour, double x, double y, double w, double h) = 0;
    // A path of straight pieces: a MoveTo starts a piece, each LineTo goes
    // on from the last point. Stroke draws the path since the last Stroke
    // with lines one unit wide, flat (butt) caps and round joins, and
    // starts a new one; a path with no piece is never stroked.
    virtual void MoveTo(double x, double y) = 0;
    virtual void LineTo(double x, double y) = 0;
    virtual void Stroke(Colour colour) = 0;

  private:
    struct Point {
        float x, y; // GL coordinates, as the scene gave them
    };
    // A polyline (m_lines[line]) or a filled box (x0, y0) - (x1, y1) in
    // canvas pixels, in drawing order.
    struct Item {
        Colour colour;
        bool fill;
        std::size_t line;
        double x0, y0, x1, y1;
    };
    // A polyline: `front` holds the points put before its first one, last
    // first, `back` the first point and those after it.
    struct Line {
        std::vector<Point> front;
        std::vector<Point> back;
        Point First() const { return front.empty() ? back.front() : front.back(); }
    };
    // Where a polyline of one colour ends or begins, by the exact bits of both.
    struct EndKey {
        std::uint32_t r, g, b, x, y;
        bool operator==(const EndKey&) const = default;
    };
    struct EndHash {
        std::size_t operator()(const EndKey& k) const noexcept;
    };

    void Segment(Point a, Point b);
    void Box(double x0, double y0, double x1, double y1);
    EndKey KeyOf(Point p) const;
    double PixelX(float x) const { return (static_cast<double>(x) + 1.0) * m_map.hw; }
    double PixelY(float y) const { return (1.0 - static_cast<double>(y)) * m_map.hh; }

    PixelToGl m_map;
    Colour m_colour{1, 1, 1};
    unsigned m_mode = kGlLines;
    bool m_hasFirst = false;
    Point m_first{0, 0}; // the first vertex of a segment being given

    std::vector<Item> m_items;
    std::vector<Line> m_lines;
    // The polyline (an index of m_lines) that ends, or begins, at a point.
    std::unordered_map<EndKey, std::size_t, EndHash> m_ends;
    std::unordered_map<EndKey, std::size_t, EndHash> m_starts;
};
