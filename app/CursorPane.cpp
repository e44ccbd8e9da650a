// SPDX-License-Identifier: MIT
// The cursor pane's text.
#include "app/CursorPane.h"

#include "editor/CQuorvView.h"

CPoint ClientToCanvas(const CQuorvView& view, CPoint client) {
    // The whole canvas coordinates a click there would give a point.
    const CurvePoint c = view.ClientToCanvasPoint(client);
    return CPoint{TruncToInt(c.x), TruncToInt(c.y)};
}

QString CursorPaneText(std::optional<CPoint> canvas) {
    if (!canvas)
        return {};
    return QStringLiteral("x %1, y %2").arg(canvas->x).arg(canvas->y);
}
