// SPDX-License-Identifier: MIT
// The main window's keyboard and assistive-technology access: the toolbar's
// commands as menu entries with window-wide keys (so they work from the
// canvas and the log pane alike), Help > Keyboard Shortcuts, the accessible
// names of the buttons and panes, and the cursor pane of the status bar.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "app/AppIds.h"
#include "app/CMainFrame.h"
#include "app/CShortcutsDialog.h"
#include "app/CanvasWidget.h"
#include "app/CommandKeys.h"
#include "app/CursorPane.h"
#include "app/ShortcutList.h"
#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "platform/QtLogDisplay.h"

void CMainFrame::CreateKeyboardAccess() {
    QMenu* view = menuBar()->findChild<QMenu*>(QStringLiteral("view"));
    QMenu* help = menuBar()->findChild<QMenu*>(QStringLiteral("help"));
    QAction* about = help->findChild<QAction*>(QStringLiteral("helpAbout"));
    QMenu* preview = view->findChild<QMenu*>(QStringLiteral("viewPreview"));

    // The canvas commands get a menu of their own, before Help; the display
    // toggles go into View, before the preview.
    auto* curve = new QMenu(QStringLiteral("&Curve"), menuBar());
    curve->setObjectName(QStringLiteral("curve"));
    menuBar()->insertMenu(help->menuAction(), curve);
    QAction* firstToggle = nullptr;
    for (const CommandKeys& entry : ToolbarCommandKeys()) {
        if (entry.menu == CommandMenu::Help) {
            about->setShortcuts(KeySequences(entry));
            about->setShortcutContext(Qt::WindowShortcut);
            continue;
        }
        QMenu* menu = entry.menu == CommandMenu::View ? view : curve;
        auto* action = new QAction(QString::fromLatin1(entry.menuText), menu);
        action->setObjectName(QString::fromLatin1(entry.objectName));
        action->setData(entry.id);
        action->setShortcuts(KeySequences(entry));
        action->setShortcutContext(Qt::WindowShortcut);
        action->setCheckable(entry.checkable);
        if (entry.menu == CommandMenu::View) {
            view->insertAction(preview->menuAction(), action);
            if (!firstToggle)
                firstToggle = action;
        } else {
            // Groups as the table marks them: the schemes, the files,
            // clearing, then the modes and the last point.
            if (entry.menuBreak)
                curve->addSeparator();
            curve->addAction(action);
        }
        if (entry.checkable)
            m_commandChecks << action;
        const int id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] {
            OnCommand(id);
            SyncCommandChecks();
        });
    }
    // The rows of Curve that are not on the toolbar: the scheme families.
    for (const CommandRow& row : CommandTable()) {
        if (row.menu != CommandMenu::Curve || row.image >= 0)
            continue;
        if (row.menuBreak)
            curve->addSeparator();
        auto* action = new QAction(QString::fromLatin1(row.menuText), curve);
        action->setObjectName(QString::fromLatin1(row.objectName));
        action->setData(row.id);
        action->setShortcuts(KeySequences(row));
        action->setShortcutContext(Qt::WindowShortcut);
        curve->addAction(action);
        const int id = row.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    view->insertSeparator(firstToggle);
    view->insertSeparator(preview->menuAction());
    // The toolbar's buttons change the same state.
    connect(view, &QMenu::aboutToShow, this, [this] { SyncCommandChecks(); });
    connect(curve, &QMenu::aboutToShow, this, [this] { SyncCommandChecks(); });
    SyncCommandChecks();

    // The list's words for the keys outside the menus, and for the Edit
    // entries whose text names the step.
    const struct {
        int id;
        const char* text;
    } framework[] = {
        {ID_FILE_NEW, "New document"},
        {ID_FILE_PRINT, "Print the canvas"},
        {ID_EDIT_CUT, "Nothing (taken by the window)"},
        {ID_EDIT_COPY, "Copy the selected log text (in the log pane)"},
        {ID_EDIT_PASTE, "Nothing (taken by the window)"},
        {ID_NEXT_PANE, "Next pane (the log or the canvas)"},
        {ID_PREV_PANE, "Previous pane (the log or the canvas)"},
    };
    for (QAction* action : findChildren<QAction*>(Qt::FindDirectChildrenOnly))
        for (const auto& f : framework)
            if (action->data().toInt() == f.id && !action->shortcuts().isEmpty())
                action->setProperty(kShortcutTextProperty, QString::fromLatin1(f.text));
    m_undoAction->setProperty(kShortcutTextProperty, QStringLiteral("Undo"));
    m_redoAction->setProperty(kShortcutTextProperty, QStringLiteral("Redo"));

    QAction* keys = new QAction(QStringLiteral("&Keyboard Shortcuts..."), help);
    keys->setObjectName(QStringLiteral("helpShortcuts"));
    keys->setShortcut(QKeySequence(Qt::Key_F1));
    keys->setShortcutContext(Qt::WindowShortcut);
    help->insertAction(about, keys);
    connect(keys, &QAction::triggered, this, [this] { ShowShortcuts(); });

    // What a screen reader says for the toolbar's buttons and the panes. The
    // buttons keep their empty tooltips; Tab reaches them (a click still
    // leaves the focus where it was), and Space presses the one focused.
    for (QAction* action : m_wndToolBar->actions()) {
        const CommandKeys* entry = FindCommandKeys(action->data().toInt());
        QWidget* button = m_wndToolBar->widgetForAction(action);
        if (!entry || !button)
            continue;
        button->setAccessibleName(QString::fromLatin1(entry->name));
        button->setAccessibleDescription(QString::fromLatin1(entry->description));
        button->setFocusPolicy(Qt::TabFocus);
    }
    m_canvas->setAccessibleName(QStringLiteral("Canvas"));
    m_canvas->setAccessibleDescription(MouseRules().join(QStringLiteral(". ")));
    m_logDisplay->setAccessibleName(QStringLiteral("Log"));
    m_logDisplay->setAccessibleDescription(
        QStringLiteral("The steps taken so far, the latest at the top"));

    // The cursor pane, left of the key indicators, shown only while the
    // mouse is over the canvas: the rest of the time its room is the
    // prompts'.
    m_cursorPane = new QLabel(m_wndStatusBar);
    m_cursorPane->setObjectName(QStringLiteral("cursorPane"));
    // Before anything asks for its accessible interface, which is kept.
    ExposeCursorPaneValue(*m_cursorPane);
    m_cursorPane->setAccessibleName(QStringLiteral("Cursor position"));
    m_cursorPane->setFrameShape(QFrame::Panel);
    m_cursorPane->setFrameShadow(QFrame::Sunken);
    m_cursorPane->setAlignment(Qt::AlignCenter);
    m_cursorPane->setMinimumWidth(
        m_cursorPane->fontMetrics().horizontalAdvance(QStringLiteral("x -00000, y -00000")) + 8);
    // The indicators are taken out and put back after it, so that it lands
    // left of them however many panes come before.
    for (QLabel* indicator : m_indicators)
        m_wndStatusBar->removeWidget(indicator);
    m_cursorPane->hide();
    m_wndStatusBar->addPermanentWidget(m_cursorPane);
    for (QLabel* indicator : m_indicators) {
        m_wndStatusBar->addPermanentWidget(indicator);
        indicator->show();
    }
    m_canvas->SetCursorListener([this](std::optional<CPoint> client) {
        const QString text = CursorPaneText(
            client ? std::optional(ClientToCanvas(m_canvas->View(), *client)) : std::nullopt);
        SetCursorPaneText(*m_cursorPane, text);
        m_cursorPane->setVisible(client.has_value());
    });
}

void CMainFrame::SyncCommandChecks() {
    for (QAction* action : m_commandChecks)
        if (const CommandRow* row = FindCommand(action->data().toInt()); row && row->checkable)
            action->setChecked(row->checked(m_canvas->Session()));
}

void CMainFrame::ShowShortcuts() {
    CShortcutsDialog dialog(*this);
    dialog.exec();
}
