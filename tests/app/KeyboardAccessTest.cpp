// SPDX-License-Identifier: MIT
// The main window by keyboard and for assistive technology: every toolbar
// command's keys from the canvas and from the log pane, the preview keys,
// the menus' mnemonics, the shortcut list, the accessible names and the
// cursor pane.
#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QSet>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <memory>

#include "app/AppIds.h"
#include "app/CMainFrame.h"
#include "app/CQuorvApp.h"
#include "app/CShortcutsDialog.h"
#include "app/CanvasWidget.h"
#include "app/CommandKeys.h"
#include "app/ShortcutList.h"
#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "editor/CQuorvView.h"
#include "platform/QtLogDisplay.h"
#include "refine/SchemeTable.h"
#include "render/SideViewState.h"
#include "tests/support/PinLoadedLibraries.h"
#include "tests/support/WindowTestSettings.h"

namespace {

// Closes every modal window that comes up while it lives, and keeps their
// titles: message boxes with OK, file dialogs cancelled, other dialogs
// rejected.
class ModalCloser {
  public:
    ModalCloser() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            m_titles << modal->windowTitle();
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                box->button(QMessageBox::Ok)->click();
            else if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        });
        m_timer.start();
    }
    const QStringList& Titles() const { return m_titles; }

  private:
    QTimer m_timer;
    QStringList m_titles;
};

void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               QPointF pos) {
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void RightClick(QWidget* w, QPoint pos) {
    SendMouse(w, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, pos);
    SendMouse(w, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, pos);
}

// The mnemonic letter of a menu text, upper-cased; empty without one.
QString Mnemonic(const QString& text) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("(?<!&)&([^&])")).match(text);
    return m.hasMatch() ? m.captured(1).toUpper() : QString();
}

} // namespace

class KeyboardAccessTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CQuorvApp> m_app;

    CMainFrame& Frame() { return *m_app->MainFrame(); }
    CanvasWidget& Canvas() { return *Frame().Canvas(); }
    CQuorvView& View() { return Canvas().View(); }
    SideViewState& Sides() { return Canvas().Session().sides; }

    void Start() {
        m_app = std::make_unique<CQuorvApp>();
        QVERIFY(m_app->InitInstance({}));
        QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
        Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Frame()));
        QCoreApplication::processEvents();
    }

    // A closed square of four points, refined once by sp3, so that every
    // command (a reverse step, Butterfly) has something to work on.
    void MakeScene() {
        for (QPoint p : {QPoint(100, 80), QPoint(380, 90), QPoint(360, 300), QPoint(120, 280),
                         QPoint(101, 81)})
            RightClick(&Canvas(), p);
        QVERIFY(RunCommand(Canvas().Session(), ID_SCHEME_SP3));
        QVERIFY(View().IsClosed());
    }

    // What a command can change, as text, with the titles of the windows it
    // opened.
    QString Snapshot(const QStringList& modals) {
        const CQuorvView& v = View();
        QString s = QStringLiteral("points");
        for (int i = 0; i < v.Model().m_nPoints; ++i)
            s += QStringLiteral(" %1:%2:%3")
                     .arg(v.Model().m_points[i].x, 0, 'g', 17)
                     .arg(v.Model().m_points[i].y, 0, 'g', 17)
                     .arg(v.Model().m_points[i].bStatic ? 1 : 0);
        s += QStringLiteral("\nprevious %1\nshow %2%3%4 modes %5%6\nlog %7\nmodals %8")
                 .arg(v.Model().m_nPrevPoints)
                 .arg(v.State().m_bShowPrevious)
                 .arg(v.State().m_bShowMarkers)
                 .arg(v.State().m_bShowGrid)
                 .arg(v.State().m_bRightAdds)
                 .arg(v.State().m_bLeftMoves)
                 .arg(QString::fromStdString(Frame().LogView().m_strLog.str()))
                 .arg(modals.join(QLatin1Char('|')));
        return s;
    }

    QAction* ToolbarAction(int id) {
        for (QAction* a : Frame().ToolBar()->actions())
            if (!a->isSeparator() && a->data().toInt() == id)
                return a;
        return nullptr;
    }

  private slots:
    void init() { Start(); }
    void cleanup() {
        PinLoadedLibraries();
        m_app.reset();
    }

    // Each key of each toolbar command does what its button does, from
    // either pane: the same workspace, log, switches and boxes afterwards,
    // and something changed.
    void keysDoWhatTheButtonsDo_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<bool>("fromLog");
        for (const CommandKeys& entry : ToolbarCommandKeys())
            for (const QKeySequence& keys : KeySequences(entry))
                for (bool fromLog : {false, true})
                    QTest::addRow("%s %s", qPrintable(keys.toString()), fromLog ? "log" : "canvas")
                        << entry.id << keys << fromLog;
    }
    void keysDoWhatTheButtonsDo() {
        QFETCH(int, id);
        QFETCH(QKeySequence, keys);
        QFETCH(bool, fromLog);

        MakeScene();
        const QString before = Snapshot({});
        QString byButton;
        {
            ModalCloser closer;
            QAction* button = ToolbarAction(id);
            QVERIFY(button);
            QTest::mouseClick(Frame().ToolBar()->widgetForAction(button), Qt::LeftButton);
            byButton = Snapshot(closer.Titles());
        }
        QVERIFY2(byButton != before, "the button changed nothing");

        cleanup();
        Start();
        MakeScene();
        QCOMPARE(Snapshot({}), before);
        QWidget* target = &Canvas();
        if (fromLog) {
            target = Frame().LogDisplayWidget();
            target->setFocus(Qt::OtherFocusReason);
            QTRY_VERIFY(target->hasFocus());
        }
        ModalCloser closer;
        QTest::keySequence(target, keys);
        QCOMPARE(Snapshot(closer.Titles()), byButton);
    }

    // A toggle's entry is ticked while what it shows is on (or its mode is in
    // force), whether the key, the entry or the toolbar's button switched it.
    void toggleEntriesTickWhatIsOn() {
        ModalCloser closer;
        for (const CommandKeys& entry : ToolbarCommandKeys()) {
            if (!entry.checkable)
                continue;
            QAction* action = nullptr;
            for (QAction* a : Frame().menuBar()->findChildren<QAction*>())
                if (a->data().toInt() == entry.id && a->isCheckable())
                    action = a;
            QVERIFY2(action, entry.name);
            auto* menu = qobject_cast<QMenu*>(action->parent());
            QVERIFY(menu);
            const bool start = action->isChecked();
            // A box closed a moment ago may have left no window active, and
            // keys go to the active one (with no window manager to hand it
            // back, the test does).
            Frame().activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&Frame()));
            QTest::keySequence(&Canvas(), KeySequences(entry).first());
            QCOMPARE(action->isChecked(), !start);
            QTest::mouseClick(Frame().ToolBar()->widgetForAction(ToolbarAction(entry.id)),
                              Qt::LeftButton);
            // The entry follows the button at once, menu open or not.
            QCOMPARE(action->isChecked(), start);
            emit menu->aboutToShow();
            QCOMPARE(action->isChecked(), start);
            action->trigger();
            QCOMPARE(action->isChecked(), !start);
            action->trigger();
            QCOMPARE(action->isChecked(), start);
        }
        QCOMPARE(closer.Titles().size(), 8); // each mode switch says so, four times each
    }

    // Every toolbar command has a window-wide menu entry with keys, and no
    // key of the window is bound twice.
    void everyCommandHasWindowKeysAndNoKeyClashes() {
        for (const ToolbarEntry& e : ToolbarLayout()) {
            if (e.id == ID_SEPARATOR)
                continue;
            bool found = false;
            for (const QAction* a : Frame().menuBar()->findChildren<QAction*>()) {
                const bool entryOf =
                    a->data().toInt() == e.id ||
                    (e.id == ID_APP_ABOUT && a->objectName() == QLatin1String("helpAbout"));
                if (entryOf && !a->shortcuts().isEmpty() && !a->menu()) {
                    QCOMPARE(a->shortcutContext(), Qt::WindowShortcut);
                    QVERIFY2(a->text().contains(QLatin1Char('&')), qPrintable(a->text()));
                    found = true;
                }
            }
            QVERIFY2(found, qPrintable(QStringLiteral("no menu entry with keys for %1").arg(e.id)));
        }
        QSet<QString> seen;
        for (const ShortcutRow& row : WindowShortcuts(Frame()))
            for (const QString& keys : row.keys) {
                QVERIFY2(!seen.contains(keys), qPrintable(keys + QStringLiteral(" bound twice")));
                seen.insert(keys);
            }
    }

    // Within each menu, and on the menu bar, no two entries share a mnemonic.
    void mnemonicsAreDistinctInEveryMenu() {
        QList<QWidget*> menus{Frame().menuBar()};
        for (QMenu* m : Frame().findChildren<QMenu*>())
            menus << m;
        for (QWidget* menu : menus) {
            QHash<QString, QString> owner;
            for (const QAction* a : menu->actions()) {
                const QString letter = Mnemonic(a->text());
                if (a->isSeparator() || letter.isEmpty())
                    continue;
                QVERIFY2(!owner.contains(letter),
                         qPrintable(QStringLiteral("%1: \"%2\" and \"%3\"")
                                        .arg(menu->objectName(), owner.value(letter), a->text())));
                owner.insert(letter, a->text());
            }
        }
        const QMenu* preview = Frame().findChild<QMenu*>(QStringLiteral("viewPreview"));
        QStringList texts;
        for (const QAction* a : preview->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(texts.mid(0, 11),
                 (QStringList{"&None", "sp&3", "sp&4", "&Butterfly",
                              "Scheme Famil&y Member: fourpoint w=0.0625", "Ne&xt Scheme", "-",
                              "Le&vels", "&More Levels", "Fe&wer Levels", "-"}));
    }

    // V steps through the schemes, ] and [ through the levels (1 to 8, no
    // further); the menu's ticks follow.
    void previewKeysStepSchemeAndLevels() {
        QWidget* log = Frame().LogDisplayWidget();
        log->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(log->hasFocus());
        const auto ticked = [this](const char* name) {
            return Frame().findChild<QAction*>(QString::fromLatin1(name))->isChecked();
        };
        const struct {
            const char* checked;
            int scheme;
        } cycle[] = {{"previewSp3", SCHEME_SP3},
                     {"previewSp4", SCHEME_SP4},
                     {"previewButterfly", SCHEME_BUTTERFLY},
                     {"previewFamily", kPreviewFamily},
                     {"previewNone", kPreviewNone}};
        QCOMPARE(Sides().m_nPreviewScheme, kPreviewNone);
        for (const auto& step : cycle) {
            QTest::keyClick(log, Qt::Key_V);
            QCOMPARE(Sides().m_nPreviewScheme, step.scheme);
            QVERIFY2(ticked(step.checked), step.checked);
        }

        QCOMPARE(Sides().m_nPreviewLevels, 4);
        const struct {
            Qt::Key key;
            int levels;
        } levels[] = {{Qt::Key_BracketRight, 5}, {Qt::Key_BracketRight, 6},
                      {Qt::Key_BracketRight, 7}, {Qt::Key_BracketRight, 8},
                      {Qt::Key_BracketRight, 8}, {Qt::Key_BracketLeft, 7}};
        for (const auto& step : levels) {
            QTest::keyClick(&Canvas(), step.key);
            QCOMPARE(Sides().m_nPreviewLevels, step.levels);
            QVERIFY(ticked(qPrintable(QStringLiteral("previewLevels%1").arg(step.levels))));
        }
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(&Canvas(), Qt::Key_BracketLeft);
        QCOMPARE(Sides().m_nPreviewLevels, 1);
        QVERIFY(ticked("previewLevels1"));
        QTest::keyClick(&Canvas(), Qt::Key_BracketRight);
        QCOMPARE(Sides().m_nPreviewLevels, 2);
        // Kept as the setting, as a choice in the menu is.
        cleanup();
        Start();
        QCOMPARE(Sides().m_nPreviewLevels, 2);
        Frame().findChild<QAction*>(QStringLiteral("previewLevels4"))->trigger();
    }

    // F1 opens the list: one row for every key of the window, keys that are
    // added to the window later included, and the mouse rules.
    void shortcutListShowsEveryKeyAndTheMouse() {
        // A key added by some later part of the window, after start-up.
        auto* extra = new QAction(QStringLiteral("&Frobnicate"), &Frame());
        extra->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
        Frame().addAction(extra);

        QStringList shown;
        QString mouse;
        QString title;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = dynamic_cast<CShortcutsDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            title = dialog->windowTitle();
            const QTableWidget* table = dialog->Table();
            for (int r = 0; r < table->rowCount(); ++r)
                shown << table->item(r, 0)->text() + QStringLiteral(" = ") +
                             table->item(r, 1)->text();
            mouse = dialog->findChild<QLabel*>(QStringLiteral("shortcutsMouse"))->text();
            dialog->findChild<QAbstractButton*>(QStringLiteral("shortcutsOk"))->click();
        });
        QTest::keyClick(&Canvas(), Qt::Key_F1);
        QCOMPARE(title, QStringLiteral("Keyboard Shortcuts"));
        QVERIFY(QApplication::activeModalWidget() == nullptr);

        QStringList expected;
        for (const ShortcutRow& row : WindowShortcuts(Frame()))
            expected << row.keys.join(QStringLiteral(", ")) + QStringLiteral(" = ") + row.command;
        QCOMPARE(shown, expected);
        for (const char* row :
             {"Ctrl+S = Save Points", "Ctrl+O = Load Points",
              "Backspace, Delete = Remove Last Point", "3 = sp3", "Alt+3 = sp3 Reverse",
              "V = Preview: next scheme", "F1 = Keyboard Shortcuts", "Shift+F1 = About quorv",
              "Ctrl+N = New document", "Ctrl+Z, Alt+Backspace = Undo", "Ctrl+Alt+F = Frobnicate"})
            QVERIFY2(shown.contains(QString::fromLatin1(row)), row);
        QVERIFY(mouse.contains(QStringLiteral("Right click: adds")));
        QVERIFY(mouse.contains(QStringLiteral("deletes the point clicked on")));
        QVERIFY(mouse.contains(QStringLiteral("Left drag: moves a point")));
        QVERIFY(mouse.contains(QStringLiteral("marks a point static")));
    }

    // A screen reader hears each button's own name and what it does, and the
    // panes' names; the tooltips stay empty.
    void buttonsAndPanesHaveAccessibleNames() {
        QSet<QString> names;
        int buttons = 0;
        for (QAction* action : Frame().ToolBar()->actions()) {
            if (action->isSeparator())
                continue;
            ++buttons;
            QWidget* button = Frame().ToolBar()->widgetForAction(action);
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
            QVERIFY(iface);
            QCOMPARE(iface->role(), QAccessible::Button);
            const QString name = iface->text(QAccessible::Name);
            const QString description = iface->text(QAccessible::Description);
            const CommandKeys* entry = FindCommandKeys(action->data().toInt());
            QVERIFY(entry);
            QCOMPARE(name, QString::fromLatin1(entry->name));
            QVERIFY2(description.size() > name.size(), qPrintable(description));
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.insert(name);
            if (action->data().toInt() != ID_APP_ABOUT)
                QVERIFY(button->toolTip().isEmpty());
        }
        QCOMPARE(names.size(), buttons);
        // Tab reaches a button and Space presses it; a click leaves the focus
        // where it was.
        QWidget* grid = Frame().ToolBar()->widgetForAction(ToolbarAction(ID_TOGGLE_GRID));
        QCOMPARE(grid->focusPolicy(), Qt::TabFocus);
        Canvas().setFocus(Qt::OtherFocusReason);
        QTest::mouseClick(grid, Qt::LeftButton);
        QVERIFY(Canvas().hasFocus());
        QVERIFY(!View().State().m_bShowGrid);
        QWidget* log = Frame().LogDisplayWidget();
        log->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(log->hasFocus());
        QTest::keyClick(log, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(),
                 Frame().ToolBar()->widgetForAction(ToolbarAction(ID_APP_ABOUT)));
        grid->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(grid->hasFocus());
        QTest::keyClick(grid, Qt::Key_Space);
        QVERIFY(View().State().m_bShowGrid);
        QVERIFY(names.contains(QStringLiteral("Save points")));
        QVERIFY(names.contains(QStringLiteral("sp4 reverse")));

        const struct {
            QWidget* widget;
            const char* name;
        } panes[] = {{&Canvas(), "Canvas"}, {Frame().LogDisplayWidget(), "Log"}};
        for (const auto& pane : panes) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(pane.widget);
            QVERIFY(iface);
            QCOMPARE(iface->text(QAccessible::Name), QString::fromLatin1(pane.name));
            QVERIFY(!iface->text(QAccessible::Description).isEmpty());
        }
    }

    // The display switches' View menu entries carry their state, as a screen
    // reader sees it, whether the menu, its key or the toolbar changed it;
    // the toolbar's buttons stay plain buttons that are never shown pressed.
    void displaySwitchesShowTheirStateInTheViewMenu() {
        const struct {
            int id;
            bool ViewState::*shown;
        } switches[] = {{ID_TOGGLE_MARKERS, &ViewState::m_bShowMarkers},
                        {ID_TOGGLE_GRID, &ViewState::m_bShowGrid},
                        {ID_TOGGLE_PREVIOUS, &ViewState::m_bShowPrevious}};
        for (const auto& s : switches) {
            QAction* button = ToolbarAction(s.id);
            QAction* entry = nullptr;
            for (QAction* a : Frame().menuBar()->findChildren<QAction*>())
                if (a->data().toInt() == s.id && a != button)
                    entry = a;
            QVERIFY(button && entry);
            QVERIFY(entry->isCheckable());
            QVERIFY(!button->isCheckable());
            for (int press = 0; press < 2; ++press) {
                button->trigger();
                const bool shown = View().State().*s.shown;
                QCOMPARE(entry->isChecked(), shown);
                QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(entry->parent());
                QVERIFY(menu);
                QAccessibleInterface* item = nullptr;
                for (int i = 0; i < menu->childCount(); ++i)
                    if (menu->child(i) && menu->child(i)->text(QAccessible::Name) ==
                                              entry->text().remove(QLatin1Char('&')))
                        item = menu->child(i);
                QVERIFY2(item, qPrintable(entry->text()));
                QVERIFY(item->state().checkable);
                QCOMPARE(static_cast<bool>(item->state().checked), shown);
                auto* widget =
                    qobject_cast<QToolButton*>(Frame().ToolBar()->widgetForAction(button));
                QVERIFY(widget && !widget->isDown() && !widget->isChecked());
            }
        }
    }

    // The pane left of the key indicators says where the mouse is over the
    // canvas, in whole canvas pixels; it is shown only while the mouse is
    // there, and empty once it has left.
    void cursorPaneFollowsTheMouse() {
        auto* pane = Frame().statusBar()->findChild<QLabel*>(QStringLiteral("cursorPane"));
        auto* caps = Frame().statusBar()->findChild<QLabel*>(QStringLiteral("CAP"));
        QVERIFY(pane && caps);
        QVERIFY(!pane->isVisible());
        QCOMPARE(pane->text(), QString());

        const struct {
            QPointF at;
            const char* text;
        } moves[] = {
            {{250, 200}, "x 250, y 200"}, {{0, 0}, "x 0, y 0"}, {{17.9, 3.2}, "x 17, y 3"}};
        for (const auto& move : moves) {
            SendMouse(&Canvas(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, move.at);
            QCOMPARE(pane->text(), QString::fromLatin1(move.text));
            QVERIFY(pane->isVisible());
            // A screen reader reads the text as the pane's value.
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(pane);
            QVERIFY(iface);
            QCOMPARE(iface->text(QAccessible::Value), QString::fromLatin1(move.text));
            QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Cursor position"));
        }
        QTRY_VERIFY(pane->geometry().right() < caps->geometry().left());
        // A drag held beyond the canvas's edge.
        SendMouse(&Canvas(), QEvent::MouseMove, Qt::NoButton, Qt::LeftButton,
                  QPointF(-5, Canvas().height() + 3));
        QCOMPARE(pane->text(), QString());
        SendMouse(&Canvas(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPointF(40, 41));
        QCOMPARE(pane->text(), QStringLiteral("x 40, y 41"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&Canvas(), &leave);
        QCOMPARE(pane->text(), QString());
        QVERIFY(!pane->isVisible());
        // Point files store what a click at the shown position adds.
        SendMouse(&Canvas(), QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPointF(123.6, 45.4));
        RightClick(&Canvas(), QPoint(123, 45));
        QCOMPARE(pane->text(), QStringLiteral("x 123, y 45"));
        QCOMPARE(View().Model().m_points[0].x, 123.0);
        QCOMPARE(View().Model().m_points[0].y, 45.0);
    }
};

QTEST_MAIN(KeyboardAccessTest)
#include "KeyboardAccessTest.moc"
