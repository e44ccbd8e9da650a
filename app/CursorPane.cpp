// SPDX-License-Identifier: MIT
// The cursor pane's text.
#include "app/CursorPane.h"

CPoint ClientToCanvas(const CQuorvView& /*view*/, CPoint client) {
    return client;
}

QString CursorPaneText(std::optional<CPoint> canvas) {
    if (!canvas)
        return {};
    return QStringLiteral("x %1, y %2").arg(canvas->x).arg(canvas->y);
}
