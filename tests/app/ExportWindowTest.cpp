// SPDX-License-Identifier: MIT
// File > Export... in the real window: Ctrl+E opens the export dialog, its
// choices reach the files, a failure shows its reason, and the points, the
// log, the title and the history stay as they were.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "app/CMainFrame.h"
#include "app/CQuorvApp.h"
#include "app/CanvasWidget.h"
#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "editor/CQuorvView.h"
#include "editor/History.h"
#include "io/ExactCsv.h"
#include "refine/SchemeTable.h"
#include "render/Preview.h"
#include "tests/support/PinLoadedLibraries.h"
#include "tests/support/WindowTestSettings.h"

namespace {

// Drives exports through the real window: init starts a new application with three points and one
// sp4 refinement for each test, and Export presses Ctrl+E. The dialog runs its own event loop
// inside the key's handler, so the test is blocked until it closes; AnswerExport therefore sets up
// a timer beforehand that works from within that loop. Now and ExpectSame compare the workspace
// before and after. The temporary folder is shared by the tests, the application is not.
void RightClick(QWidget* w, QPoint pos) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // On a release the held buttons no longer include the one just let go, hence NoButton
        // there.
        QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::RightButton,
                          type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
}

// What the export dialog showed when it came up.
struct SeenDialog {
    // Also tells the timer that the dialog has been answered.
    bool shown = false;
    QString title;
    QStringList filters;
    QString scale;
    bool preview = false;
    QString stuck; // what stayed up unanswered, if anything did
};

// Answers the export dialog once it is up: records it, lets `choose` set
// its widgets, picks `file` and accepts; then OK on every message box,
// whose texts go to `boxes`, until the timer it returns goes. A window
// still up 10 s after the dialog came is rejected and named in `stuck`.
QTimer* AnswerExport(const QString& file, SeenDialog& seen, QStringList& boxes,
                     std::function<void(QFileDialog&)> choose = {}) {
    // Without a parent, the timer belongs to the caller. It writes to `seen` and `boxes` by
    // reference, so both must outlive it.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // The lambda captures by copy and cannot change its copies; through the shared pointer it can
    // start the one clock that all ticks read.
    auto clock = std::make_shared<QElapsedTimer>();
    QObject::connect(timer, &QTimer::timeout, [=, &seen, &boxes] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // The first modal window seen starts the clock, so the wait for the dialog does not count.
        // The 10 s cover the dialog and the boxes after it together, not each of them.
        if (!clock->isValid()) {
            clock->start();
        } else if (clock->hasExpired(10000)) {
            seen.stuck = QStringLiteral("\"%1\" still up 10 s after the export dialog came")
                             .arg(modal->windowTitle());
            // Closing the window lets the key's handler return, so that Export can fail with the
            // text in `stuck` instead of hanging.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text();
            box->button(QMessageBox::Ok)->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && !seen.shown) {
            // A dialog that stays up after accept is not answered a second time; the time limit
            // rejects it.
            seen.shown = true;
            seen.title = dialog->windowTitle();
            seen.filters = dialog->nameFilters();
            // A widget that is not found leaves its field at the default, an empty scale or an
            // unticked preview.
            if (auto* scale = dialog->findChild<QComboBox*>(QStringLiteral("exportPngScale")))
                seen.scale = scale->currentText();
            if (auto* preview = dialog->findChild<QCheckBox*>(QStringLiteral("exportPreviewCsv")))
                seen.preview = preview->isChecked();
            // After the recording, so that `seen` holds what the dialog came up with and not what
            // `choose` set.
            if (choose)
                choose(*dialog);
            TypeFileName(*dialog, file);
            // QFileDialog declares accept protected; called through QDialog, where it is public,
            // the virtual call still reaches the file dialog's own.
            static_cast<QDialog*>(dialog)->accept();
        }
    });
    timer->start();
    return timer;
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class ExportWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_out;
    // Lives from init to cleanup; the accessors below are valid only in between.
    std::unique_ptr<CQuorvApp> m_app;

    CMainFrame& Frame() { return *m_app->MainFrame(); }
    CQuorvView& View() { return Frame().Canvas()->View(); }
    EditorSession& Session() { return Frame().Canvas()->Session(); }

    struct State {
        std::vector<CurvePoint> points;
        std::string log;
        QString title;
        bool modified;
        int undo;
    };
    // Copies the first m_nPoints points out of the model's array, so later changes to the model do
    // not reach a State taken earlier.
    State Now() {
        const CQuorvView& v = View();
        return {{v.Model().m_points.get(), v.Model().m_points.get() + v.Model().m_nPoints},
                Frame().LogView().m_strLog.str(),
                Frame().windowTitle(),
                Frame().isWindowModified(),
                static_cast<int>(View().Model().GetHistory().UndoCount())};
    }
    // A failed check returns from this function only: the test is marked failed, but its caller
    // carries on.
    static void ExpectSame(const State& a, const State& b) {
        QCOMPARE(a.points.size(), b.points.size());
        // The size check above has returned on a mismatch, so `i` is in range for both. Plain ==
        // is used because QCOMPARE allows doubles a small tolerance, and the points must not move
        // at all.
        for (std::size_t i = 0; i < a.points.size(); ++i)
            QVERIFY(a.points[i].x == b.points[i].x && a.points[i].y == b.points[i].y);
        QCOMPARE(a.log, b.log);
        QCOMPARE(a.title, b.title);
        QCOMPARE(a.modified, b.modified);
        QCOMPARE(a.undo, b.undo);
    }
    void Export(const QString& file, SeenDialog& seen, QStringList& boxes,
                std::function<void(QFileDialog&)> choose = {}) {
        // Has to run before the key is sent, as the key click does not return while the dialog is
        // up. It stops when this scope ends.
        const std::unique_ptr<QTimer> answering(AnswerExport(file, seen, boxes, std::move(choose)));
        // Ctrl+E is a window shortcut: after an earlier dialog the window
        // takes a moment to be the active one again.
        QVERIFY2(QTest::qWaitForWindowActive(&Frame()),
                 "waited 5 s for the main window to be active again");
        // The dialog and any box run inside the key's handler.
        QTest::keyClick(&Frame(), Qt::Key_E, Qt::ControlModifier);
        QVERIFY2(seen.shown, "no export dialog after Ctrl+E");
        QVERIFY2(seen.stuck.isEmpty(), qPrintable(seen.stuck));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

  private slots:
    void initTestCase() { QVERIFY(m_out.isValid()); }
    void init() {
        m_app = std::make_unique<CQuorvApp>();
        QVERIFY(m_app->InitInstance({}));
        QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
        Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Frame()));
        for (QPoint p : {QPoint(40, 40), QPoint(200, 60), QPoint(150, 160)})
            RightClick(Frame().Canvas(), p);
        // A refinement makes a log entry and a history step to keep.
        QVERIFY(RunCommand(Session(), ID_SCHEME_SP4));
    }
    void cleanup() {
        PinLoadedLibraries();
        m_app.reset();
    }

    void theFileMenuOffersExportOnCtrlE() {
        QAction* action = Frame().findChild<QAction*>(QStringLiteral("fileExport"));
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("&Export..."));
        QCOMPARE(action->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
        // The entry has to be the first one of the leftmost menu.
        QMenu* file = Frame().menuBar()->actions().value(0)->menu();
        QVERIFY(file && file->actions().value(0) == action);
    }

    void csvWithThePreviewLeavesTheWorkspaceAsItWas() {
        SetPreview(View(), Session().sides, SCHEME_SP3, 2);
        // Taken after the preview is set, so that only what the export itself changes would show
        // as a difference.
        const State before = Now();
        SeenDialog seen;
        QStringList boxes;
        const QString path = m_out.filePath(QStringLiteral("curve.csv"));
        Export(path, seen, boxes);
        QCOMPARE(seen.title, QStringLiteral("Export"));
        QCOMPARE(seen.filters, (QStringList{"PDF drawing (*.pdf)", "SVG drawing (*.svg)",
                                            "PNG picture (*.png)", "CSV data (*.csv)"}));
        QCOMPARE(seen.scale, QStringLiteral("2"));
        QVERIFY(seen.preview);
        QCOMPARE(boxes, QStringList());
        const ParsedCsv polygon = ParseExactCsv(ReadFile(path).toStdString());
        QVERIFY2(polygon.ok, polygon.reason.c_str());
        QCOMPARE(polygon.points.size(), before.points.size());
        // Exact equality: the file must hold enough digits for each double to be read back
        // unchanged.
        for (std::size_t i = 0; i < before.points.size(); ++i)
            QVERIFY(polygon.points[i].x == before.points[i].x &&
                    polygon.points[i].y == before.points[i].y);
        // The preview goes beside the chosen file with its own ending: curve.csv gives
        // curve.preview.csv.
        const ParsedCsv preview = ParseExactCsv(
            ReadFile(m_out.filePath(QStringLiteral("curve.preview.csv"))).toStdString());
        QVERIFY2(preview.ok, preview.reason.c_str());
        // Refining adds points, so an equal count would mean that the preview file holds no
        // refined curve.
        QVERIFY(preview.points.size() > before.points.size());
        ExpectSame(Now(), before);
    }

    void pngAtTheChosenScaleAndTheChoiceIsKept() {
        const int w = Frame().Canvas()->width(), h = Frame().Canvas()->height();
        SeenDialog seen;
        QStringList boxes;
        const QString path = m_out.filePath(QStringLiteral("canvas.png"));
        // A failed QVERIFY in here leaves only the lambda; the dialog is still given its file name
        // and accepted.
        Export(path, seen, boxes, [](QFileDialog& d) {
            auto* scale = d.findChild<QComboBox*>(QStringLiteral("exportPngScale"));
            QVERIFY(scale);
            scale->setCurrentIndex(scale->findText(QStringLiteral("4")));
        });
        QCOMPARE(boxes, QStringList());
        const QImage image(path);
        // The scale multiplies both sides: a canvas of 600 x 400 gives a picture of 2400 x 1600.
        QCOMPARE(image.size(), QSize(4 * w, 4 * h));

        // A new record, because `shown` is already true in the first one and would keep the second
        // dialog from being answered.
        SeenDialog again;
        Export(m_out.filePath(QStringLiteral("again.png")), again, boxes);
        QCOMPARE(again.scale, QStringLiteral("4"));
    }

    void aFailureShowsItsReasonAndWritesNothing() {
        const State before = Now();
        SeenDialog seen;
        QStringList boxes;
        // The folder "missing" is never created, so the file cannot be opened for writing.
        const QString path = m_out.filePath(QStringLiteral("missing/figure.pdf"));
        Export(path, seen, boxes);
        // Comparing whole lists also checks that exactly one box came up.
        QCOMPARE(boxes, QStringList{QStringLiteral("cannot write file: ") + path +
                                    QStringLiteral("\nNo such file or directory")});
        QVERIFY(!QFile::exists(path));
        ExpectSame(Now(), before);
    }
};

QTEST_MAIN(ExportWindowTest)
#include "ExportWindowTest.moc"
