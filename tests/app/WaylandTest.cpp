// SPDX-License-Identifier: MIT
// The window in a Wayland session without X (run by wayland.sh under a
// headless compositor): it opens through Qt's Wayland platform, a right
// click on the canvas adds a point that the canvas draws, and it closes;
// on the compositor's screen the canvas is opaque, its black background
// hiding the desktop behind the window.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/CMainFrame.h"
#include "app/CQuorvApp.h"
#include "app/CanvasWidget.h"
#include "editor/CQuorvView.h"
#include "tests/support/WindowTestSettings.h"

namespace {

// The compositor's screen as its screenshot tool (which weston offers with
// --debug) saves it; a null image when it cannot.
QImage Screenshot() {
    QTemporaryDir dir;
    QProcess shooter;
    shooter.setWorkingDirectory(dir.path());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!shooter.waitForFinished(10000) || shooter.exitCode() != 0)
        return {};
    const QStringList shots = QDir(dir.path()).entryList({QStringLiteral("*.png")});
    return shots.isEmpty() ? QImage() : QImage(dir.filePath(shots.first()));
}

int BlackPixels(const QImage& image) {
    int black = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            black += (image.pixel(x, y) & 0xFFFFFFu) == 0;
    return black;
}

} // namespace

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
        QCOMPARE(view.Model().m_nPoints, 1);
        QCOMPARE(view.Model().m_points[0].x, 125.0);
        QCOMPARE(view.Model().m_points[0].y, 85.0);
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

        // The canvas's background is black between the grid lines, most of
        // its area; where it let the desktop through there is none.
        const int area = qRound(canvas->width() * dpr) * qRound(canvas->height() * dpr);
        int black = 0;
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            const QImage screen = Screenshot();
            QVERIFY2(!screen.isNull(), "weston-screenshooter gave no picture");
            black = BlackPixels(screen);
            if (black >= area / 2 || waited.hasExpired(5000))
                break;
            QTest::qWait(100);
        }
        QVERIFY2(black >= area / 2,
                 qPrintable(QStringLiteral("waited 5 s for the canvas on screen: %1 black "
                                           "pixels, its area %2")
                                .arg(black)
                                .arg(area)));

        QVERIFY(frame.close());
        QTRY_VERIFY(!frame.isVisible());
    }
};

QTEST_MAIN(WaylandTest)
#include "WaylandTest.moc"
