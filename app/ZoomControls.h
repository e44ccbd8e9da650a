// SPDX-License-Identifier: MIT
// The zoom's part of the main window: the View menu's zoom entries with their
// keys, and the status bar pane that shows the zoom ("400 %").
#pragma once

#include <QLabel>

class CanvasWidget;
class QMenu;

// Adds Zoom In (Ctrl++ and Ctrl+=), Zoom Out (Ctrl+-), Actual Size (Ctrl+0)
// and Zoom to Fit (Ctrl+9) to `view`, acting on the canvas's view.
void AddZoomActions(QMenu* view, CanvasWidget* canvas);

// The status bar's zoom pane; it follows the canvas's zoom after every paint,
// and is shown only while the zoom is not 100 %.
class ZoomPane : public QLabel {
  public:
    ZoomPane(CanvasWidget* canvas, QWidget* parent);
    // Shows the canvas's zoom as it is now.
    void Follow();

  private:
    CanvasWidget* m_canvas;
};
