// SPDX-License-Identifier: MIT
// A one-line label that never asks for the width of its text: a text longer
// than the room it is given is cut short with an ellipsis. The status bar's
// message pane is one, so that a long message never widens the window.
#pragma once

#include <QLabel>

class ElidedLabel : public QLabel {
  public:
    using QLabel::QLabel;

    // As wide as the layout makes it; as high as one line.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
};
