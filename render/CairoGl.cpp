// SPDX-License-Identifier: MIT
// The scene's GL calls turned into cairo paths.
#include "render/CairoGl.h"

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Gathers GL-style primitives as boxes and polylines in call order, then paints them through cairo
// in one go. Vertices are paired into segments, and each segment extends a polyline found through
// hash maps keyed by colour and end point, or starts a new one. Nothing but the background of a
// colour clear reaches the context before Flush, which strokes or fills the items and empties all
// the containers together.
std::uint32_t Bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

} // namespace

std::size_t CairoGl::EndHash::operator()(const EndKey& k) const noexcept {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (std::uint32_t v : {k.r, k.g, k.b, k.x, k.y})
        h = (h ^ v) * 0x100000001B3ull;
    // Multiplication carries only upwards, so the low bits miss what differs high in a float; the
    // shift folds high bits back down.
    return static_cast<std::size_t>(h ^ (h >> 29));
}

// Takes the current colour, so a segment can only join a polyline of its own colour. Bits are
// compared, so 0.0 and -0.0 give different keys.
CairoGl::EndKey CairoGl::KeyOf(Point p) const {
    return {Bits(m_colour.r), Bits(m_colour.g), Bits(m_colour.b), Bits(p.x), Bits(p.y)};
}

void CairoGl::Clear(unsigned mask) {
    if ((mask & kGlColorBufferBit) == 0)
        return;
    // Whatever was gathered lies under the cleared canvas.
    m_items.clear();
    m_lines.clear();
    m_ends.clear();
    m_starts.clear();
    cairo_save(m_cr);
    cairo_set_source_rgb(m_cr, 0, 0, 0);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
}

void CairoGl::Color3f(float r, float g, float b) {
    m_colour = {r, g, b};
}

void CairoGl::Begin(unsigned mode) {
    m_mode = mode;
    m_hasFirst = false;
}

void CairoGl::End() {
    // Drops an unpaired vertex, so it can't join the first one of the next Begin.
    m_hasFirst = false;
}

void CairoGl::Vertex2f(float x, float y) {
    const Point p{x, y};
    if (m_mode == kGlPoints) {
        // A point of size 1 fills the pixel square around it.
        const double px = PixelX(x), py = PixelY(y);
        // With m_map.hw = 100, x = 0.005 maps to 100.5, and the box spans 100 to 101.
        Box(px - 0.5, py - 0.5, px + 0.5, py + 0.5);
        return;
    }
    if (!m_hasFirst) {
        m_first = p;
        m_hasFirst = true;
        return;
    }
    m_hasFirst = false;
    Segment(m_first, p);
}

void CairoGl::Rectf(float x1, float y1, float x2, float y2) {
    Box(PixelX(x1), PixelY(y1), PixelX(x2), PixelY(y2));
}

void CairoGl::Segment(Point a, Point b) {
    auto same = [](Point p, Point q) { return p.x == q.x && p.y == q.y; };
    // Ends are tried before starts. After A-B and B-C, `back` is A, B, C; a segment A-D then finds
    // A in m_starts and puts D in `front`, giving D, A, B, C.
    if (const auto end = m_ends.find(KeyOf(a)); end != m_ends.end()) {
        // The segment goes on from where a polyline ends.
        const std::size_t line = end->second;
        m_ends.erase(end);
        if (!same(m_lines[line].back.back(), b))
            m_lines[line].back.push_back(b);
        m_ends[KeyOf(b)] = line;
        return;
    }
    if (const auto start = m_starts.find(KeyOf(a)); start != m_starts.end()) {
        // It leaves from where one begins: the polyline grows backwards, as
        // the second half of a marker circle does from the first's start.
        const std::size_t line = start->second;
        m_starts.erase(start);
        if (!same(m_lines[line].First(), b))
            m_lines[line].front.push_back(b);
        m_starts[KeyOf(b)] = line;
        return;
    }
    const std::size_t line = m_lines.size();
    m_lines.push_back({{}, {a, b}});
    // One item per polyline: later segments only grow m_lines[line], so its place in the order
    // stays.
    m_items.push_back({m_colour, false, line, 0, 0, 0, 0});
    // A later segment from either end continues the newest polyline that
    // reached it.
    m_starts[KeyOf(a)] = line;
    m_ends[KeyOf(b)] = line;
}

void CairoGl::Box(double x0, double y0, double x1, double y1) {
    m_items.push_back({m_colour, true, 0, x0, y0, x1, y1});
}

void CairoGl::Flush() {
    cairo_save(m_cr);
    cairo_set_line_width(m_cr, 1.0);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
    for (const Item& item : m_items) {
        cairo_set_source_rgb(m_cr, item.colour.r, item.colour.g, item.colour.b);
        if (item.fill) {
            // PixelY flips the y axis, so corners may arrive in either order; cairo gets the
            // smaller one and a non-negative size.
            cairo_rectangle(m_cr, std::min(item.x0, item.x1), std::min(item.y0, item.y1),
                            std::abs(item.x1 - item.x0), std::abs(item.y1 - item.y0));
            cairo_fill(m_cr);
            continue;
        }
        const Line& line = m_lines[item.line];
        const Point first = line.First();
        cairo_move_to(m_cr, PixelX(first.x), PixelY(first.y));
        // Starts below front.back(), which move_to has already used.
        for (std::size_t i = line.front.size(); i-- > 1;)
            cairo_line_to(m_cr, PixelX(line.front[i - 1].x), PixelY(line.front[i - 1].y));
        // With an empty `front`, back[0] was the starting point and is skipped.
        for (std::size_t i = line.front.empty() ? 1 : 0; i < line.back.size(); ++i)
            cairo_line_to(m_cr, PixelX(line.back[i].x), PixelY(line.back[i].y));
        cairo_stroke(m_cr);
    }
    cairo_restore(m_cr);
    m_items.clear();
    m_lines.clear();
    m_ends.clear();
    m_starts.clear();
}
