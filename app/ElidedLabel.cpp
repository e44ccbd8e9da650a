// SPDX-License-Identifier: MIT
// The elided one-line label. text() and the accessible name keep the whole
// text; only the painting cuts it.
#include "app/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

QSize ElidedLabel::sizeHint() const {
    return {0, QLabel::sizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    drawFrame(&painter);
    const int m = margin();
    const QRect room = contentsRect().adjusted(m, m, -m, -m);
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&painter, room, static_cast<int>(alignment()) | Qt::TextSingleLine,
                          palette(), isEnabled(), shown, foregroundRole());
}
