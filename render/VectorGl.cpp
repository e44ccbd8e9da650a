// SPDX-License-Identifier: MIT
// The scene's GL calls turned into page paths.
#include "render/VectorGl.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "render/SegmentClip.h"

namespace {

std::uint32_t Bits(float v) {
    return std::bit_cast<std::uint32_t>(v);
}

// What a target is given reaches this far beyond the page: more than a line's
// half width and its round joins, so nothing on the page changes.
constexpr double kPageMargin = 4.0;

} // namespace

std::size_t VectorGl::EndHash::operator()(const EndKey& k) const noexcept {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    for (std::uint32_t v : {k.r, k.g, k.b, k.x, k.y})
        h = (h ^ v) * 0x100000001B3ull;
    return static_cast<std::size_t>(h ^ (h >> 29));
}

VectorGl::EndKey VectorGl::KeyOf(Point p) const {
    return {Bits(m_colour.r), Bits(m_colour.g), Bits(m_colour.b), Bits(p.x), Bits(p.y)};
}

void VectorGl::Clear(unsigned mask) {
    if ((mask & kGlColorBufferBit) == 0)
        return;
    // Whatever was gathered lies under the cleared canvas.
    m_items.clear();
    m_lines.clear();
    m_ends.clear();
    m_starts.clear();
    PaintBackground();
}

void VectorGl::Color3f(float r, float g, float b) {
    m_colour = {r, g, b};
}

void VectorGl::Begin(unsigned mode) {
    m_mode = mode;
    m_hasFirst = false;
}

void VectorGl::End() {
    m_hasFirst = false;
}

void VectorGl::Vertex2f(float x, float y) {
    const Point p{x, y};
    if (m_mode == kGlPoints) {
        // A point of size 1 at (x, y) lights the pixel from there to
        // (x + 1, y + 1), as the canvas shows it.
        const double px = PixelX(x), py = PixelY(y);
        Box(px, py, px + 1.0, py + 1.0);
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

void VectorGl::Rectf(float x1, float y1, float x2, float y2) {
    Box(PixelX(x1), PixelY(y1), PixelX(x2), PixelY(y2));
}

void VectorGl::Segment(Point a, Point b) {
    auto same = [](Point p, Point q) { return p.x == q.x && p.y == q.y; };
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
    m_items.push_back({m_colour, false, line, 0, 0, 0, 0});
    // A later segment from either end continues the newest polyline that
    // reached it.
    m_starts[KeyOf(a)] = line;
    m_ends[KeyOf(b)] = line;
}

void VectorGl::Box(double x0, double y0, double x1, double y1) {
    // Only the part on the page (and its margin) is kept.
    const double w = PageWidth(), h = PageHeight();
    const double lx = std::max(std::min(x0, x1), -kPageMargin);
    const double hx = std::min(std::max(x0, x1), w + kPageMargin);
    const double ly = std::max(std::min(y0, y1), -kPageMargin);
    const double hy = std::min(std::max(y0, y1), h + kPageMargin);
    if (!(lx <= hx && ly <= hy))
        return;
    m_items.push_back({m_colour, true, 0, lx, ly, hx, hy});
}

void VectorGl::Flush() {
    const ClipBox page{-kPageMargin, -kPageMargin, PageWidth() + kPageMargin,
                       PageHeight() + kPageMargin};
    for (const Item& item : m_items) {
        if (item.fill) {
            FillBox(item.colour, std::min(item.x0, item.x1), std::min(item.y0, item.y1),
                    std::abs(item.x1 - item.x0), std::abs(item.y1 - item.y0));
            continue;
        }
        // A pixel-wide line through whole coordinates lights the pixels
        // from there to one unit right and down: its path runs half a unit
        // in. Each segment is clipped to the page first; the path goes on
        // where a segment starts where the last one ended.
        const Line& line = m_lines[item.line];
        bool open = false; // the path's pen is at (penX, penY)
        double penX = 0, penY = 0;
        bool any = false;
        Point prev = line.First();
        const auto to = [&](Point p) {
            double ax = PixelX(prev.x) + 0.5, ay = PixelY(prev.y) + 0.5;
            double bx = PixelX(p.x) + 0.5, by = PixelY(p.y) + 0.5;
            prev = p;
            if (!page.Clip(ax, ay, bx, by))
                return;
            if (!open || ax != penX || ay != penY)
                MoveTo(ax, ay);
            LineTo(bx, by);
            open = true;
            any = true;
            penX = bx;
            penY = by;
        };
        for (std::size_t i = line.front.size(); i-- > 1;)
            to(line.front[i - 1]);
        for (std::size_t i = line.front.empty() ? 1 : 0; i < line.back.size(); ++i)
            to(line.back[i]);
        if (any)
            Stroke(item.colour);
    }
    m_items.clear();
    m_lines.clear();
    m_ends.clear();
    m_starts.clear();
}
