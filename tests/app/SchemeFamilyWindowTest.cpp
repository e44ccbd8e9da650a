// SPDX-License-Identifier: MIT
// Curve > Scheme Family... in the real window: the dialog opened from the
// Curve menu, a family and its parameter chosen and accepted, and what the
// window then shows (the preview entry, the preview on the canvas and its
// line in the status bar) and does (the family step's key, its log entry and
// its undo); cancelling leaves the member as it was, and an entry that makes
// no member is refused.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "app/CQuorvApp.h"
#include "app/CanvasWidget.h"
#include "editor/CQuorvView.h"
#include "editor/LogView.h"
#include "render/SceneColours.h"
#include "render/SideViewState.h"
#include "tests/support/ColourPixels.h"
#include "tests/support/PinLoadedLibraries.h"
#include "tests/support/WindowTestSettings.h"

namespace {

void RightClick(QWidget* w, QPoint pos) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
}

// Runs the event loop until `done` holds, for 5 s at most; whether it held.
bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.hasExpired(5000))
            return false;
        QTest::qWait(10);
    }
    return true;
}

// What the scheme family dialog showed when it came up, and what went
// wrong while it was answered.
struct SeenDialog {
    bool shown = false;
    int family = -1; // the family chosen when it came up
    QString title;
    QString stuck; // another window that came instead, or the dialog left up
};

// Answers the scheme family dialog once it is up: records it and lets
// `answer` work its widgets and close it. Another modal window, or the
// dialog still up 10 s after it came, is rejected and named in `stuck`, so
// that the test fails instead of waiting for ever.
QTimer* AnswerFamilyDialog(SeenDialog& seen, std::function<void(QDialog&)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto clock = std::make_shared<QElapsedTimer>();
    QObject::connect(timer, &QTimer::timeout, [=, &seen] {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal || !modal->isVisible())
            return;
        if (modal->objectName() != QLatin1String("schemeFamilyDialog")) {
            seen.stuck = QStringLiteral("\"%1\" came up instead of the scheme family dialog")
                             .arg(modal->windowTitle());
            modal->reject();
            return;
        }
        if (!clock->isValid()) {
            clock->start();
        } else if (clock->hasExpired(10000)) {
            seen.stuck = QStringLiteral("the scheme family dialog still up 10 s after it came");
            modal->reject();
            return;
        }
        if (seen.shown)
            return;
        seen.shown = true;
        seen.title = modal->windowTitle();
        if (auto* family = modal->findChild<QComboBox*>(QStringLiteral("schemeFamily")))
            seen.family = family->currentIndex();
        answer(*modal);
    });
    timer->start();
    return timer;
}

template <class T> T* Widget(QDialog& dialog, const char* name) {
    return dialog.findChild<T*>(QString::fromLatin1(name));
}

QPushButton* Button(QDialog& dialog, QDialogButtonBox::StandardButton which) {
    auto* box = dialog.findChild<QDialogButtonBox*>();
    return box ? box->button(which) : nullptr;
}

// Types `text` over the whole of a field, key by key, as a user does.
void TypeOver(QWidget* field, const QString& text) {
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

} // namespace

class SchemeFamilyWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CQuorvApp> m_app;

    CMainFrame& Frame() { return *m_app->MainFrame(); }
    CanvasWidget& Canvas() { return *Frame().Canvas(); }
    CQuorvView& View() { return Canvas().View(); }
    SideViewState& Sides() { return Canvas().Session().sides; }

    QString MessagePane() {
        return Frame().statusBar()->findChild<QLabel*>(QStringLiteral("messagePane"))->text();
    }
    QAction* FamilyEntry() { return Frame().findChild<QAction*>(QStringLiteral("previewFamily")); }
    std::vector<CurvePoint> Points() {
        return {View().Model().m_points.get(),
                View().Model().m_points.get() + View().Model().m_nPoints};
    }
    std::string Log() { return Frame().LogView().m_strLog.str(); }
    // Canvas pixels of the preview's colour, to within the rounding of 8 bits.
    int PreviewPixels(const QImage& shown) {
        return PixelsOfColour(shown, kPreviewRed, kPreviewGreen, kPreviewBlue);
    }

    // Keys go to the active window. Once a dialog has closed, no window
    // manager here hands the activation back: the test does, as it did at
    // the start.
    void BackToTheWindow() {
        Frame().activateWindow();
        QVERIFY2(QTest::qWaitForWindowActive(&Frame()),
                 "waited 5 s for the main window to be active");
    }

    // Curve > Scheme Family... as a user opens it: a click on Curve in the
    // menu bar, then the entry's mnemonic in the open menu. The dialog runs
    // inside that key's handler, answered by `answer`.
    void ChooseFamily(SeenDialog& seen, std::function<void(QDialog&)> answer) {
        QMenuBar* bar = Frame().menuBar();
        QMenu* curve = bar->findChild<QMenu*>(QStringLiteral("curve"));
        QVERIFY2(curve, "no Curve menu in the menu bar");
        QAction* entry = curve->findChild<QAction*>(QStringLiteral("schemeFamily"));
        QVERIFY2(entry && curve->actions().contains(entry), "no Scheme Family... in Curve");
        QCOMPARE(entry->text(), QStringLiteral("Scheme &Family..."));
        BackToTheWindow();
        if (QTest::currentTestFailed())
            return;
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(curve->menuAction()).center());
        QVERIFY2(WaitFor([curve] { return curve->isVisible(); }),
                 "waited 5 s for the Curve menu to open");
        const std::unique_ptr<QTimer> answering(AnswerFamilyDialog(seen, std::move(answer)));
        QTest::keyClick(curve, Qt::Key_F);
        QVERIFY2(seen.shown, "no scheme family dialog after Curve > Scheme Family...");
        QVERIFY2(seen.stuck.isEmpty(), qPrintable(seen.stuck));
        QCOMPARE(seen.title, QStringLiteral("Scheme Family"));
        QVERIFY2(WaitFor([] { return QApplication::activeModalWidget() == nullptr; }),
                 "waited 5 s for the dialog to close");
        QVERIFY2(WaitFor([curve] { return !curve->isVisible(); }),
                 "waited 5 s for the Curve menu to close");
    }

  private slots:
    void init() {
        m_app = std::make_unique<CQuorvApp>();
        QVERIFY(m_app->InitInstance({}));
        QVERIFY2(QTest::qWaitForWindowExposed(&Frame()),
                 "waited 5 s for the main window to be shown");
        // Keys need the active window; with no window manager the test
        // activates it itself.
        Frame().activateWindow();
        QVERIFY2(QTest::qWaitForWindowActive(&Frame()),
                 "waited 5 s for the main window to be active");
        // A closed quadrilateral: the last click lands on the first point.
        for (QPoint p : {QPoint(100, 80), QPoint(380, 90), QPoint(360, 300), QPoint(120, 280),
                         QPoint(101, 81)})
            RightClick(&Canvas(), p);
        QCOMPARE(View().Model().m_nPoints, 5);
        QVERIFY(View().IsClosed());
    }
    void cleanup() {
        PinLoadedLibraries();
        m_app.reset();
    }

    // The member chosen is the one View > Preview names, the preview draws
    // and the status bar describes; the next member chosen is stepped by the
    // family step's key, logged by its name, and undo takes the step back.
    void aChosenMemberIsPreviewedAndStepped() {
        QCOMPARE(FamilyEntry()->text(),
                 QStringLiteral("Scheme Famil&y Member: fourpoint w=0.0625"));
        FamilyEntry()->trigger();
        QVERIFY(FamilyEntry()->isChecked());
        QTRY_COMPARE(MessagePane(),
                     QStringLiteral("Preview: fourpoint w=0.0625, 4 levels, 65 points"));
        const QImage butterfly = Canvas().grabFramebuffer();

        SeenDialog seen;
        QString analysis;
        ChooseFamily(seen, [&analysis](QDialog& d) {
            auto* family = Widget<QComboBox>(d, "schemeFamily");
            auto* degree = Widget<QSpinBox>(d, "schemeFamilyDegree");
            QVERIFY(family && degree);
            family->setCurrentIndex(family->findText(QStringLiteral("Lane-Riesenfeld, degree d")));
            QVERIFY(degree->isVisible());
            TypeOver(degree, QStringLiteral("5"));
            analysis = Widget<QLabel>(d, "schemeFamilyAnalysis")->text();
            QTest::mouseClick(Button(d, QDialogButtonBox::Ok), Qt::LeftButton);
        });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(seen.family, 0); // it came up on the member in use
        QCOMPARE(analysis, QStringLiteral("lr degree 5: limit shown C4, support 6, reproduces "
                                          "degree 1"));
        QCOMPARE(FamilyEntry()->text(), QStringLiteral("Scheme Famil&y Member: lr degree 5"));
        QVERIFY(FamilyEntry()->isChecked());
        QTRY_COMPARE(MessagePane(), QStringLiteral("Preview: lr degree 5, 4 levels, 65 points"));
        // The canvas draws the new member's preview in place of the old one.
        QImage quintic;
        QVERIFY2(WaitFor([&] {
                     quintic = Canvas().grabFramebuffer();
                     return quintic != butterfly;
                 }),
                 "waited 5 s for the canvas to draw the lr degree 5 preview");
        // Each is a closed curve of hundreds of pixels about the polygon.
        QVERIFY2(PreviewPixels(butterfly) > 300,
                 qPrintable(QString::number(PreviewPixels(butterfly))));
        QVERIFY2(PreviewPixels(quintic) > 300, qPrintable(QString::number(PreviewPixels(quintic))));
        QVERIFY(Log().empty());

        SeenDialog again;
        ChooseFamily(again, [](QDialog& d) {
            auto* family = Widget<QComboBox>(d, "schemeFamily");
            auto* w = Widget<QDoubleSpinBox>(d, "schemeFamilyW");
            QVERIFY(family && w);
            family->setCurrentIndex(0);
            TypeOver(w, QStringLiteral("0.05"));
            // Enter takes OK, the dialog's default button.
            QTest::keyClick(w, Qt::Key_Return);
        });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(again.family, 1);
        QCOMPARE(Sides().m_previewFamily, Family::FourPoint);
        QCOMPARE(Sides().m_previewParameters.w, 0.05);
        QTRY_COMPARE(MessagePane(),
                     QStringLiteral("Preview: fourpoint w=0.05, 4 levels, 65 points"));

        const std::vector<CurvePoint> before = Points();
        BackToTheWindow();
        if (QTest::currentTestFailed())
            return;
        QTest::keyClick(&Canvas(), Qt::Key_F);
        QCOMPARE(View().Model().m_nPoints, 9);
        QCOMPARE(Log(), std::string("--->fourpoint w=0.05\r\n\tnew total points = 9\r\n"
                                    "\tpolygon is closed\r\n"));
        // The old corners stay and each new point is the four-point rule's
        // with w = 0.05: (1/2 + w)(p1 + p2) - w(p0 + p3).
        for (int i = 0; i < 4; ++i) {
            const CurvePoint& p0 = before[(i + 3) % 4];
            const CurvePoint& p1 = before[i];
            const CurvePoint& p2 = before[(i + 1) % 4];
            const CurvePoint& p3 = before[(i + 2) % 4];
            const CurvePoint& corner = View().Model().m_points[2 * i];
            const CurvePoint& added = View().Model().m_points[2 * i + 1];
            QVERIFY(corner.x == p1.x && corner.y == p1.y);
            QVERIFY(std::abs(added.x - (0.55 * (p1.x + p2.x) - 0.05 * (p0.x + p3.x))) < 1e-9);
            QVERIFY(std::abs(added.y - (0.55 * (p1.y + p2.y) - 0.05 * (p0.y + p3.y))) < 1e-9);
        }
        QAction* undo = Frame().findChild<QAction*>(QStringLiteral("editUndo"));
        QVERIFY(undo);
        QCOMPARE(undo->text(), QStringLiteral("&Undo fourpoint w=0.05"));

        QTest::keyClick(&Canvas(), Qt::Key_Z, Qt::ControlModifier);
        const std::vector<CurvePoint> undone = Points();
        QCOMPARE(undone.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i)
            QVERIFY(undone[i].x == before[i].x && undone[i].y == before[i].y);
        QVERIFY2(Log().starts_with("--->Undo fourpoint w=0.05"), Log().c_str());
        QCOMPARE(undo->text(), QStringLiteral("&Undo Add"));
    }

    // Cancel, after the dialog's widgets were changed to another valid
    // member, keeps the member in use: its entry, the preview and the step.
    void cancellingKeepsTheMember() {
        FamilyEntry()->trigger();
        QTRY_COMPARE(MessagePane(),
                     QStringLiteral("Preview: fourpoint w=0.0625, 4 levels, 65 points"));
        SeenDialog seen;
        bool okOffered = false;
        ChooseFamily(seen, [&okOffered](QDialog& d) {
            auto* family = Widget<QComboBox>(d, "schemeFamily");
            auto* mask = Widget<QLineEdit>(d, "schemeFamilyMask");
            QVERIFY(family && mask);
            family->setCurrentIndex(2);
            TypeOver(mask, QStringLiteral("0.5, 1, 0.5"));
            okOffered = Button(d, QDialogButtonBox::Ok)->isEnabled();
            QTest::mouseClick(Button(d, QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(okOffered, "the dialog refused a mask whose rules each sum to 1");
        QCOMPARE(Sides().m_previewFamily, Family::FourPoint);
        QCOMPARE(Sides().m_previewParameters.w, 1.0 / 16);
        QVERIFY(Sides().m_previewParameters.mask.empty());
        QCOMPARE(FamilyEntry()->text(),
                 QStringLiteral("Scheme Famil&y Member: fourpoint w=0.0625"));
        QCOMPARE(MessagePane(), QStringLiteral("Preview: fourpoint w=0.0625, 4 levels, 65 points"));
        QVERIFY(Log().empty());
        BackToTheWindow();
        if (QTest::currentTestFailed())
            return;
        QTest::keyClick(&Canvas(), Qt::Key_F);
        QVERIFY2(Log().starts_with("--->fourpoint w=0.0625\r\n"), Log().c_str());
    }

    // An entry that makes no member: the spin boxes take no keystroke past
    // their range, and a mask that is no scheme's leaves OK disabled (Enter
    // does not close the dialog) with the reason shown in its place.
    void anEntryThatMakesNoMemberIsRefused_data() {
        QTest::addColumn<int>("family");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");    // the field's text afterwards
        QTest::addColumn<QString>("analysis"); // the line under the parameter
        QTest::addColumn<bool>("ok");
        QTest::newRow("degree past 9")
            << 1 << "schemeFamilyDegree"
            << "12"
            << "1"
            << "lr degree 1: limit shown C0, support 2, reproduces degree 1" << true;
        QTest::newRow("tension past 1")
            << 0 << "schemeFamilyW"
            << "2"
            << "0.062500"
            << "fourpoint w=0.0625: limit shown C1, support 6, reproduces degree 3" << true;
        QTest::newRow("mask whose even rule sums to 0.9")
            << 2 << "schemeFamilyMask"
            << "0.5, 1, 0.4"
            << "0.5, 1, 0.4"
            << "the mask's even coefficients sum to 0.90000000000000002; each of its two rules "
               "must sum to 1"
            << false;
        QTest::newRow("mask with a word in it")
            << 2 << "schemeFamilyMask"
            << "0.25, 0.75, x"
            << "0.25, 0.75, x"
            << "the mask must be numbers between commas" << false;
    }

    void anEntryThatMakesNoMemberIsRefused() {
        QFETCH(int, family);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, analysis);
        QFETCH(bool, ok);
        SeenDialog seen;
        QString text, said;
        bool offered = !ok, isDefault = false, stayed = false;
        ChooseFamily(seen, [&](QDialog& d) {
            auto* families = Widget<QComboBox>(d, "schemeFamily");
            QWidget* input = d.findChild<QWidget*>(field);
            QVERIFY(families && input);
            families->setCurrentIndex(family);
            TypeOver(input, typed);
            if (auto* box = qobject_cast<QAbstractSpinBox*>(input))
                text = box->text();
            else
                text = static_cast<QLineEdit*>(input)->text();
            said = Widget<QLabel>(d, "schemeFamilyAnalysis")->text();
            offered = Button(d, QDialogButtonBox::Ok)->isEnabled();
            isDefault = Button(d, QDialogButtonBox::Ok)->isDefault();
            if (!offered) {
                QTest::keyClick(input, Qt::Key_Return);
                stayed = d.isVisible();
            }
            QTest::mouseClick(Button(d, QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(text, shown);
        QCOMPARE(said, analysis);
        QCOMPARE(offered, ok);
        // Enter would press OK, the default button, were it enabled.
        QVERIFY(isDefault);
        if (!ok)
            QVERIFY2(stayed, "Enter closed the dialog on an entry that makes no member");
        QCOMPARE(Sides().m_previewFamily, Family::FourPoint);
        QCOMPARE(Sides().m_previewParameters.w, 1.0 / 16);
        QCOMPARE(FamilyEntry()->text(),
                 QStringLiteral("Scheme Famil&y Member: fourpoint w=0.0625"));
    }
};

QTEST_MAIN(SchemeFamilyWindowTest)
#include "SchemeFamilyWindowTest.moc"
