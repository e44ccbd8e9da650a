// SPDX-License-Identifier: MIT
// The window in a Wayland session without X (run by wayland.sh under a
// headless compositor): it opens through Qt's Wayland platform, a right
// click on the canvas adds a point that the canvas draws, and it closes.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/CMainFrame.h"
#include "app/CQuorvApp.h"
#include "app/CanvasWidget.h"
#include "editor/CQuorvView.h"
#include "tests/support/WindowTestSettings.h"

class WaylandTest : public QObject {
    Q_OBJECT

  private slots:
    void opensAddsAPointAndCloses() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        auto app = std::make_unique<CQuorvApp>();
        QVERIFY(app->InitInstance({}));
        CMainFrame& frame = *app->MainFrame();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        CanvasWidget* canvas = frame.Canvas();
        QVERIFY(canvas);
        QVERIFY(canvas->width() > 100 && canvas->height() > 100);

        const QPoint at(125, 85); // off the grid lines
        for (const auto& [type, held] : {std::pair{QEvent::MouseButtonPress, Qt::RightButton},
                                         std::pair{QEvent::MouseButtonRelease, Qt::NoButton}}) {
            QMouseEvent event(type, QPointF(at), canvas->mapToGlobal(QPointF(at)), Qt::RightButton,
                              held, Qt::NoModifier);
            QApplication::sendEvent(canvas, &event);
        }
        CQuorvView& view = canvas->View();
        QCOMPARE(view.m_nPoints, 1);
        QCOMPARE(view.m_points[0].x, 125.0);
        QCOMPARE(view.m_points[0].y, 85.0);
        // The point's marker is drawn: bright pixels around it, where the
        // black canvas and its dark grey grid have none.
        const QImage image = canvas->grabFramebuffer();
        QVERIFY(!image.isNull());
        const qreal dpr = image.devicePixelRatio();
        int bright = 0;
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx)
                bright += image.pixelColor(qRound((125 + dx) * dpr), qRound((85 + dy) * dpr))
                              .lightness() > 100;
        QVERIFY2(bright > 0, "no marker around the point");

        QVERIFY(frame.close());
        QTRY_VERIFY(!frame.isVisible());
    }
};

QTEST_MAIN(WaylandTest)
#include "WaylandTest.moc"
