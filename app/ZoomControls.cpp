// SPDX-License-Identifier: MIT
// The View menu's zoom entries and the zoom pane of the status bar.
#include "app/ZoomControls.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "app/CanvasWidget.h"
#include "editor/ViewMap.h"
#include "render/ViewMapping.h"

void AddZoomActions(QMenu* view, CanvasWidget* canvas) {
    view->addSeparator();
    QAction* in = view->addAction(QStringLiteral("Zoom &In"));
    in->setObjectName(QStringLiteral("zoomIn"));
    in->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    QObject::connect(in, &QAction::triggered, canvas, [canvas] { canvas->View().ZoomIn(); });
    QAction* out = view->addAction(QStringLiteral("Zoom &Out"));
    out->setObjectName(QStringLiteral("zoomOut"));
    out->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    QObject::connect(out, &QAction::triggered, canvas, [canvas] { canvas->View().ZoomOut(); });
    QAction* actual = view->addAction(QStringLiteral("&Actual Size"));
    actual->setObjectName(QStringLiteral("zoomActualSize"));
    actual->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    QObject::connect(actual, &QAction::triggered, canvas,
                     [canvas] { canvas->View().ZoomActualSize(); });
    QAction* fit = view->addAction(QStringLiteral("Zoom to &Fit"));
    fit->setObjectName(QStringLiteral("zoomToFit"));
    fit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_9));
    QObject::connect(fit, &QAction::triggered, canvas, [canvas] { ZoomToFit(canvas->View()); });
}

ZoomPane::ZoomPane(CanvasWidget* canvas, QWidget* parent) : QLabel(parent), m_canvas(canvas) {
    setObjectName(QStringLiteral("zoomPane"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
    // Room for the widest zoom, "409600 %", so that the bar does not move.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("409600 %")) + 8);
    Follow();
}

void ZoomPane::Follow() {
    const double zoom = m_canvas->View().Map().zoom;
    const QString text = QString::fromStdString(ZoomText(zoom));
    if (text != this->text())
        setText(text);
    // At actual size the bar keeps its room for the menus' prompts.
    setVisible(zoom != 1.0);
}
