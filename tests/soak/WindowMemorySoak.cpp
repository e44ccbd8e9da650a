// SPDX-License-Identifier: MIT
// The main window's memory over long use: cycles of loading a large point
// file, one sp4 step and its reverse, each painted, with the resident size
// and the allocator's own figures printed as it goes. With --check it fails
// unless the resident size stays within 5 % of the tenth cycle's to the end.
// Usage: quorv_window_memory_soak [--cycles N] [--points N] [--check] [--every]
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "app/CMainFrame.h"
#include "app/CQuorvApp.h"
#include "app/CanvasWidget.h"
#include "app/commands/CommandIds.h"

namespace {

// Reads the second figure of /proc/self/statm, the resident page count, and scales it by the page
// size to millions of bytes: 25,000 pages of 4,096 bytes give 102.4. If the file can't be read,
// both counts stay 0 and so does the result.
double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1e6;
}

// A random walk of whole-pixel points over a 500 x 400 canvas.
void WritePointFile(const std::string& path, int points) {
    std::ofstream out(path, std::ios::binary);
    out << "[velkmarin.eilute.BUTINAI.turi.buti.faile]";
    // The fixed seed gives the same walk on every run, so runs with equal --points load identical
    // files.
    std::mt19937 random(7);
    int x = 250, y = 200;
    for (int i = 0; i < points; ++i) {
        // Each step moves by -3 to 3. The cast comes before the subtraction because the
        // generator's values are unsigned and 0 - 3 would wrap round.
        x = std::clamp(x + static_cast<int>(random() % 7) - 3, 0, 499);
        y = std::clamp(y + static_cast<int>(random() % 7) - 3, 0, 399);
        // The line break goes before each point, so the file ends right after the last one.
        out << "\r\n" << x << ':' << y;
    }
}

} // namespace

int main(int argc, char** argv) {
    int cycles = 500, points = 500'000;
    bool check = false;
    bool every = false;
    for (int i = 1; i < argc; ++i) {
        // A value option given last, without its value, fails this test and falls through to the
        // usage message.
        if (!std::strcmp(argv[i], "--cycles") && i + 1 < argc)
            cycles = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--points") && i + 1 < argc)
            points = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--check"))
            check = true;
        else if (!std::strcmp(argv[i], "--every"))
            every = true;
        else {
            std::fprintf(stderr, "usage: %s [--cycles N] [--points N] [--check] [--every]\n",
                         argv[0]);
            return 2;
        }
    }
    QApplication qapp(argc, argv);
    QTemporaryDir scratch;
    // Set before the application object is built, so that configuration looked up from then on
    // lands in the scratch folder and not in the user's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.path()));
    const std::string file =
        QDir(scratch.path()).filePath(QStringLiteral("walk.txt")).toStdString();
    WritePointFile(file, points);

    CQuorvApp app;
    if (!app.InitInstance({}))
        return 1;
    CMainFrame& frame = *app.MainFrame();
    // Every message box is answered as soon as it is up.
    QTimer answer;
    // A modal box runs its own event loop, in which this timer still fires; without it a box
    // raised by a command would block the cycle for good.
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
    });
    answer.start(5);
    // The window handle is null until the native window exists, and painting needs an exposed
    // window, so the cycles wait for both.
    while (!frame.windowHandle() || !frame.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    double tenth = 0, highest = 0;
    int highestAt = 0;
    std::printf("cycle  resident MB  heap in use MB  heap free MB  mapped MB  undo MB  log KB\n");
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        frame.Host().PresetOpenFileName(file);
        frame.OnCommand(ID_POINTS_LOAD);
        frame.Host().PresetOpenFileName(std::nullopt);
        frame.OnCommand(ID_SCHEME_SP4);
        frame.OnCommand(ID_SCHEME_SP4_REVERSE);
        // Delivers the pending paint events, so that the reading below includes what painting
        // costs.
        QApplication::processEvents();
        const double rss = ResidentMb();
        // The first nine cycles count as warm-up; the tenth is the baseline, and the peak is
        // sought from the eleventh on.
        if (cycle == 10)
            tenth = rss;
        if (cycle > 10 && rss > highest) {
            highest = rss;
            highestAt = cycle;
        }
        // By default 120 cycles print rows 1, 10, 50, 100 and 120.
        if (every || cycle == 1 || cycle == 10 || cycle % 50 == 0 || cycle == cycles) {
            // Splits the allocator's memory into bytes in use, bytes freed but still held, and
            // bytes in separately mapped blocks, which helps tell live growth from retained free
            // memory.
            const struct mallinfo2 m = mallinfo2();
            const auto mb = [](std::size_t bytes) { return static_cast<double>(bytes) / 1e6; };
            const double undo = mb(frame.Canvas()->View().Model().GetHistory().Bytes());
            const double log = static_cast<double>(frame.LogView().m_strLog.size()) / 1e3;
            std::printf("%5d  %11.1f  %14.1f  %12.1f  %9.1f  %7.1f  %6.1f\n", cycle, rss,
                        mb(m.uordblks), mb(m.fordblks), mb(m.hblkhd), undo, log);
            std::fflush(stdout);
        }
    }
    // With ten cycles or fewer there is no peak to compare, so both this summary and the check are
    // skipped.
    if (cycles > 10)
        std::printf("highest after the tenth cycle: %.1f MB at cycle %d, %.1f %% over the tenth\n",
                    highest, highestAt, (highest / tenth - 1) * 100);
    frame.close();
    // The peak decides, not the final size: with 200 MB at the tenth cycle, one later reading
    // above 210 MB fails the run.
    if (check && cycles > 10 && highest > tenth * 1.05) {
        std::printf("FAIL: the resident size grew by more than 5 %%\n");
        return 1;
    }
    return 0;
}
