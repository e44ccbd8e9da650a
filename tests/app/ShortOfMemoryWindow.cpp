// SPDX-License-Identifier: MIT
// The main window driven in-process through a heavy session: a file of
// 500,000 points loaded, the sp4 preview at 8 levels and the comb turned on,
// an sp4 step, undo, redo, the reverse step and a click on the canvas, each
// painted. Every message box is answered and its text printed; the program
// ends with status 0 when the window stood to the end, 1 when it could not
// be built. Run under an address-space limit, it must end so at every size.
// Usage: quorv_short_of_memory_window POINT_FILE
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

#include "app/AddressSpaceReserve.h"
#include "app/CMainFrame.h"
#include "app/CQuorvApp.h"
#include "app/CanvasWidget.h"
#include "app/commands/CommandIds.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s POINT_FILE\n", argv[0]);
        return 2;
    }
    // As the program's main does, before the application starts threads.
    SetUpAddressSpace();
    WatchThreadStarts();
    QApplication qapp(argc, argv);
    const std::string file = argv[1];
    // Every message box is answered as soon as it is up, and its text shown.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::printf("box: %s\n", box->text().toLocal8Bit().constData());
            std::fflush(stdout);
            box->button(QMessageBox::Ok)->click();
        }
    });
    answer.start(5);

    CQuorvApp app;
    if (!app.InitInstance({})) {
        // As the program's main ends then.
        std::fflush(nullptr);
        std::_Exit(1);
    }
    CMainFrame& frame = *app.MainFrame();
    QElapsedTimer waited;
    waited.start();
    while (!frame.windowHandle() || !frame.windowHandle()->isExposed()) {
        if (waited.hasExpired(90000)) {
            std::puts("the window was not on screen after 90 s");
            std::fflush(nullptr);
            std::_Exit(3);
        }
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    const auto trigger = [&frame](const char* name) {
        if (auto* action = frame.findChild<QAction*>(QString::fromLatin1(name)))
            action->trigger();
        QApplication::processEvents();
    };
    const auto command = [&frame](int id) {
        frame.OnCommand(id);
        QApplication::processEvents();
    };

    frame.Host().PresetOpenFileName(file);
    command(ID_POINTS_LOAD);
    frame.Host().PresetOpenFileName(std::nullopt);
    trigger("previewLevels8");
    trigger("previewSp4");
    trigger("previewComb");
    command(ID_SCHEME_SP4);
    command(ID_EDIT_UNDO);
    command(ID_EDIT_REDO);
    command(ID_SCHEME_SP4_REVERSE);
    CanvasWidget& canvas = *frame.Canvas();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(
            type, QPointF(40, 40), canvas.mapToGlobal(QPointF(40, 40)), Qt::RightButton,
            type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&canvas, &click);
    }
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    std::printf("points %d\n", canvas.View().Model().m_nPoints);
    frame.close();
    return 0;
}
