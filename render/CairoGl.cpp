// SPDX-License-Identifier: MIT
// The gathered page paths drawn with cairo.
#include "render/CairoGl.h"

#include <cairo.h>

// Gathers a path in the context through MoveTo and LineTo, which Stroke draws in lines one unit
// wide and clears, while boxes and the black background are painted at once.
void CairoGl::PaintBackground() {
    cairo_save(m_cr);
    cairo_set_source_rgb(m_cr, 0, 0, 0);
    cairo_paint(m_cr);
    cairo_restore(m_cr);
}

void CairoGl::FillBox(Colour colour, double x, double y, double w, double h) {
    cairo_set_source_rgb(m_cr, colour.r, colour.g, colour.b);
    // The fill takes in and clears the whole current path, so lines gathered but not yet stroked
    // would be filled along with the box.
    cairo_rectangle(m_cr, x, y, w, h);
    cairo_fill(m_cr);
}

void CairoGl::MoveTo(double x, double y) {
    cairo_move_to(m_cr, x, y);
}

void CairoGl::LineTo(double x, double y) {
    cairo_line_to(m_cr, x, y);
}

void CairoGl::Stroke(Colour colour) {
    cairo_save(m_cr);
    cairo_set_source_rgb(m_cr, colour.r, colour.g, colour.b);
    cairo_set_line_width(m_cr, 1.0);
    cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(m_cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(m_cr);
    cairo_restore(m_cr);
}
