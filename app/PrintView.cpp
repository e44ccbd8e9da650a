// SPDX-License-Identifier: MIT
// The scene's vector drawing on a QPainter.
#include "app/PrintView.h"

#include <QColor>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>

#include "render/Scene.h"
#include "render/SceneInput.h"
#include "render/VectorGl.h"

namespace {

// The vector back-end's QPainter target: the painter's user space is the
// canvas in pixels.
class PainterGl final : public VectorGl {
  public:
    PainterGl(QPainter& painter, PixelToGl map) : VectorGl(map), m_painter(painter) {}

  private:
    static QColor ToQColor(Colour c) { return QColor::fromRgbF(c.r, c.g, c.b); }

    void PaintBackground() override {
        m_painter.fillRect(QRectF(0, 0, PageWidth(), PageHeight()), Qt::black);
    }
    void FillBox(Colour colour, double x, double y, double w, double h) override {
        m_painter.fillRect(QRectF(x, y, w, h), ToQColor(colour));
    }
    void MoveTo(double x, double y) override { m_path.moveTo(x, y); }
    void LineTo(double x, double y) override { m_path.lineTo(x, y); }
    void Stroke(Colour colour) override {
        m_painter.strokePath(
            m_path, QPen(ToQColor(colour), 1.0, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        m_path.clear();
    }

    QPainter& m_painter;
    QPainterPath m_path;
};

} // namespace

bool PrintView(QPaintDevice& device, const SceneInput& view) {
    // The canvas's client size, as the export's page has it.
    const PixelToGl map{view.State().m_halfWidth, view.State().m_halfHeight};
    const double width = std::round(2.0 * map.hw);
    const double height = std::round(2.0 * map.hh);
    if (width < 1 || height < 1)
        return false;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const QRect page = painter.viewport();
    const double scale = std::min(page.width() / width, page.height() / height);
    painter.translate(page.topLeft());
    painter.scale(scale, scale);
    // The export's page ends at the canvas's edges; what is drawn up to its
    // margin beyond them stays off the paper.
    painter.setClipRect(QRectF(0, 0, width, height));
    painter.setRenderHint(QPainter::Antialiasing);
    PainterGl gl(painter, map);
    DrawScene(gl, view);
    return painter.end();
}
