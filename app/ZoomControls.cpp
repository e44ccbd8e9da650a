// SPDX-License-Identifier: MIT
// The View menu's zoom entries and the zoom pane of the status bar.
#include "app/ZoomControls.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "app/CanvasWidget.h"
#include "app/CommandKeys.h"
#include "editor/ViewMap.h"
#include "render/ViewMapping.h"

void AddZoomActions(QMenu* view, CanvasWidget* canvas) {
    for (const CommandRow& row : CommandTable()) {
        if (row.menu != CommandMenu::Zoom)
            continue;
        if (row.menuBreak)
            view->addSeparator();
        QAction* action = view->addAction(QString::fromLatin1(row.menuText));
        action->setObjectName(QString::fromLatin1(row.objectName));
        action->setData(row.id);
        action->setShortcuts(KeySequences(row));
        const int id = row.id;
        QObject::connect(action, &QAction::triggered, canvas,
                         [canvas, id] { RunCommand(canvas->Session(), id); });
    }
}

// The canvas is kept as a plain pointer and not owned; it must be alive whenever Follow() runs,
// this constructor included.
ZoomPane::ZoomPane(CanvasWidget* canvas, QWidget* parent) : QLabel(parent), m_canvas(canvas) {
    setObjectName(QStringLiteral("zoomPane"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setAlignment(Qt::AlignCenter);
    // Room for the widest zoom, "409600 %", so that the bar does not move.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("409600 %")) + 8);
    // Fills the pane at once, so it is not blank before the first paint.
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
