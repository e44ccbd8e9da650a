// SPDX-License-Identifier: MIT
// The vector back-end's cairo target, for the PDF, SVG and PNG export: the
// gathered polylines and boxes drawn into a cairo context whose user space
// is the canvas in pixels.
#pragma once

#include "render/VectorGl.h"

typedef struct _cairo cairo_t;

class CairoGl final : public VectorGl {
  public:
    CairoGl(cairo_t* cr, PixelToGl map) : VectorGl(map), m_cr(cr) {}

  private:
    void PaintBackground() override;
    void FillBox(Colour colour, double x, double y, double w, double h) override;
    void MoveTo(double x, double y) override;
    void LineTo(double x, double y) override;
    void Stroke(Colour colour) override;

    cairo_t* m_cr;
};
