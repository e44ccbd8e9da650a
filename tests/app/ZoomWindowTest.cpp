// SPDX-License-Identifier: MIT
// Zoom and pan in the main window: the View menu's keys, the wheel, the
// middle and the Space drags, and the status bar's zoom pane.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <memory>

#include "app/CMainFrame.h"
#include "app/CQuorvApp.h"
#include "app/CanvasWidget.h"
#include "editor/ViewMap.h"
#include "tests/support/PinLoadedLibraries.h"
#include "tests/support/WindowTestSettings.h"

namespace {

// A mouse event at an exact client pixel (QTest's helpers take (0, 0) for
// the widget's centre).
void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               QPoint pos) {
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void Drag(QWidget* w, Qt::MouseButton button, QPoint from, QPoint to) {
    SendMouse(w, QEvent::MouseButtonPress, button, button, from);
    SendMouse(w, QEvent::MouseMove, Qt::NoButton, button, (from + to) / 2);
    SendMouse(w, QEvent::MouseMove, Qt::NoButton, button, to);
    SendMouse(w, QEvent::MouseButtonRelease, button, Qt::NoButton, to);
}

void Wheel(QWidget* w, QPoint pos, int delta) {
    QWheelEvent event(QPointF(pos), w->mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

} // namespace

class ZoomWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CQuorvApp> m_app;

    CMainFrame& Frame() { return *m_app->MainFrame(); }
    CanvasWidget& Canvas() { return *Frame().Canvas(); }
    CQuorvView& View() { return Canvas().View(); }
    // The zoom pane's text; "(hidden)" while it is not shown.
    QString Pane() {
        const auto* pane = Frame().statusBar()->findChild<QLabel*>(QStringLiteral("zoomPane"));
        if (!pane)
            return QStringLiteral("(no zoom pane)");
        return pane->isHidden() ? QStringLiteral("(hidden)") : pane->text();
    }
    // Runs the window's action that `keys` are bound to. Triggered here
    // rather than typed: the gui tests share one X server, where another
    // test's window may hold the activation a shortcut needs.
    void Keys(const QKeySequence& keys) {
        QAction* bound = nullptr;
        for (QAction* a : Frame().findChildren<QAction*>())
            if (a->shortcuts().contains(keys))
                bound = a;
        QVERIFY2(bound, qPrintable(keys.toString()));
        bound->trigger();
        QCoreApplication::processEvents();
    }

  private slots:
    void init() {
        m_app = std::make_unique<CQuorvApp>();
        QVERIFY(m_app->InitInstance({}));
        QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
        Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Frame()));
        QCoreApplication::processEvents();
    }

    void cleanup() {
        PinLoadedLibraries();
        m_app.reset();
    }

    void keysStepTheZoomAndThePaneFollows() {
        // At 100 % the pane is not shown.
        QCOMPARE(Pane(), QStringLiteral("(hidden)"));
        QVERIFY(View().Map().IsIdentity());
        const struct {
            QKeySequence keys;
            double zoom;
            const char* pane;
        } steps[] = {
            {QKeySequence(Qt::CTRL | Qt::Key_Equal), 2, "200 %"},
            {QKeySequence(Qt::CTRL | Qt::Key_Plus), 4, "400 %"},
            {QKeySequence(Qt::CTRL | Qt::Key_Minus), 2, "200 %"},
            {QKeySequence(Qt::CTRL | Qt::Key_Minus), 1, "(hidden)"},
            {QKeySequence(Qt::CTRL | Qt::Key_Minus), 0.5, "50 %"},
            {QKeySequence(Qt::CTRL | Qt::Key_0), 1, "(hidden)"},
        };
        for (const auto& s : steps) {
            Keys(s.keys);
            QCOMPARE(View().Map().zoom, s.zoom);
            QCOMPARE(Pane(), QString::fromLatin1(s.pane));
        }
        // Actual size is 100 % with no pan, the program's own picture.
        QVERIFY(View().Map().IsIdentity());
    }

    void zoomToFitShowsEveryPointWithItsMargin() {
        for (QPoint p : {QPoint(40, 40), QPoint(90, 60), QPoint(70, 110)})
            SendMouse(&Canvas(), QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, p);
        QCOMPARE(View().Model().m_nPoints, 3);
        Keys(QKeySequence(Qt::CTRL | Qt::Key_9));
        const ViewMap m = View().Map();
        QVERIFY2(m.zoom > 1, qPrintable(Pane()));
        for (int i = 0; i < 3; ++i) {
            const CurvePoint s = m.ToScreen(View().Model().m_points[i]);
            QVERIFY(s.x >= kFitMargin - 1e-6 && s.x <= Canvas().width() - kFitMargin + 1e-6);
            QVERIFY(s.y >= kFitMargin - 1e-6 && s.y <= Canvas().height() - kFitMargin + 1e-6);
        }
        QCOMPARE(Pane(), QString::fromStdString(ZoomText(m.zoom)));
    }

    void wheelZoomsAboutTheCursor() {
        Wheel(&Canvas(), QPoint(100, 80), 120);
        QCOMPARE(View().Map().zoom, 2.0);
        QCOMPARE(View().Map().CanvasX(100), 100.0);
        QCOMPARE(View().Map().CanvasY(80), 80.0);
        // Small turns add up to a notch.
        Wheel(&Canvas(), QPoint(30, 20), -60);
        QCOMPARE(View().Map().zoom, 2.0);
        Wheel(&Canvas(), QPoint(30, 20), -60);
        QCOMPARE(View().Map().zoom, 1.0);
        QCOMPARE(Pane(), QStringLiteral("(hidden)"));
    }

    void middleAndSpaceDragsPanAndEditNothing() {
        SendMouse(&Canvas(), QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton,
                  QPoint(50, 50));
        QCOMPARE(View().Model().m_nPoints, 1);
        Drag(&Canvas(), Qt::MiddleButton, QPoint(50, 50), QPoint(80, 40));
        QCOMPARE(View().Map(), (ViewMap{1, 30, -10}));
        // Space held: a left drag from the point pans instead of moving it.
        Canvas().setFocus();
        QTest::keyPress(&Canvas(), Qt::Key_Space);
        Drag(&Canvas(), Qt::LeftButton, QPoint(80, 40), QPoint(70, 45));
        QTest::keyRelease(&Canvas(), Qt::Key_Space);
        QCOMPARE(View().Map(), (ViewMap{1, 20, -5}));
        QCOMPARE(View().Model().m_points[0].x, 50.0);
        QCOMPARE(View().Model().m_points[0].y, 50.0);
        // Without Space the left drag moves the point, where the view shows it.
        Drag(&Canvas(), Qt::LeftButton, QPoint(70, 45), QPoint(100, 65));
        QCOMPARE(View().Model().m_points[0].x, 80.0);
        QCOMPARE(View().Model().m_points[0].y, 70.0);
        QCOMPARE(View().Model().GetHistory().UndoCount(), std::size_t{2});
    }
};

QTEST_MAIN(ZoomWindowTest)
#include "ZoomWindowTest.moc"
