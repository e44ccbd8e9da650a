// SPDX-License-Identifier: MIT
// The printout: the PDF export's vector drawing of the view's scene, drawn
// with QPainter on a printer's page, so that Qt's print system carries the
// paths (not a picture) to the printer.
#pragma once

class QPaintDevice;
struct SceneInput;

// Draws the view's scene on the device's page: the canvas fitted to the
// painter's viewport (the printable area of a printer's page), its aspect
// kept, at the viewport's top left, and clipped to the canvas. The same
// primitives as the export's (render/VectorGl.h), in a QPainter target:
// lines one canvas unit wide at the fitted scale, dots and marker squares as
// filled boxes, the black background over the canvas. False when the canvas
// has no area or the device cannot be painted on.
bool PrintView(QPaintDevice& device, const SceneInput& view);
