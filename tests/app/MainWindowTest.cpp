// SPDX-License-Identifier: MIT
// The real main window, driven in-process: layout and geometry, menus,
// toolbar, clicks on the canvas, the log pane's hand-back of activation,
// message boxes, the about box, the keys and printing.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCommandLineParser>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWindow>
#include <sys/resource.h>

#include "render/GlApi.h"
#include "render/ImmediateGl.h"
#include "render/RendererFactory.h"
#include "render/offscreen/OffscreenGl.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>

#include "app/AppIds.h"
#include "app/CMainFrame.h"
#include "app/CQuorvApp.h"
#include "app/CQuorvDoc.h"
#include "app/CanvasWidget.h"
#include "app/commands/CommandIds.h"
#include "editor/CQuorvView.h"
#include "editor/LogView.h"
#include "platform/QtLogDisplay.h"
#include "refine/SchemeTable.h"
#include "render/Preview.h"
#include "render/Scene.h"
#include "tests/support/ColourPixels.h"
#include "tests/support/PinLoadedLibraries.h"
#include "tests/support/WindowTestSettings.h"

namespace {

// What a modal box showed when it was answered.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList labels; // texts of the QLabels of a plain dialog
    bool owned = false; // see OwnedByTheMainWindow
};

// A box or dialog owned by the main window: its transient, modal, and kept
// on top as the main window is, so that it can never hide behind it.
bool OwnedByTheMainWindow(const QWidget* modal) {
    const QWidget* owner = modal->parentWidget();
    return owner && owner->isWindow() && dynamic_cast<const CMainFrame*>(owner) &&
           modal->windowHandle() &&
           modal->windowHandle()->transientParent() == owner->windowHandle() &&
           modal->windowModality() != Qt::NonModal &&
           owner->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
           modal->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Answers the next modal window once it is up: records it, then accepts it
// (OK of a message box, or the dialog's default button).
void AnswerNextModal(SeenBox& seen, bool& answered) {
    answered = false;
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [&seen, &answered, timer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        seen.title = modal->windowTitle();
        seen.owned = OwnedByTheMainWindow(modal);
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            seen.text = box->text();
            seen.icon = box->icon();
            box->button(QMessageBox::Ok)->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            for (QLabel* label : dialog->findChildren<QLabel*>())
                seen.labels << label->text();
            auto* ok = dialog->findChild<QAbstractButton*>(QStringLiteral("aboutOk"));
            if (ok)
                ok->click();
            else
                dialog->reject();
        }
        answered = true;
    });
    timer->start();
}

// The filter list of the last save dialog AnswerFileDialogAndBoxes answered.
QStringList lastSaveFilters;

// Answers the next `count` modal windows: a file dialog with `file`, a
// message box with OK; each message box's text is appended to `texts`, and
// a window not owned by the main window adds "not owned: TITLE". A window
// still up 10 s after the first answer is rejected and adds "still up after
// 10 s: TITLE", so that the test fails instead of waiting for ever.
void AnswerFileDialogAndBoxes(int count, const QString& file, QStringList& texts, int& left) {
    left = count;
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto clock = std::make_shared<QElapsedTimer>();
    QObject::connect(timer, &QTimer::timeout, [file, &texts, &left, timer, clock] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (!clock->isValid()) {
            clock->start();
        } else if (clock->hasExpired(10000)) {
            texts << QStringLiteral("still up after 10 s: ") + modal->windowTitle();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
            return;
        }
        if (!OwnedByTheMainWindow(modal))
            texts << QStringLiteral("not owned: ") + modal->windowTitle();
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            if (dialog->acceptMode() == QFileDialog::AcceptSave)
                lastSaveFilters = dialog->nameFilters();
            TypeFileName(*dialog, file);
            static_cast<QDialog*>(dialog)->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            texts << box->text();
            box->button(QMessageBox::Ok)->click();
        } else {
            return;
        }
        if (--left == 0) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}

// A mouse event at an exact client pixel. QTest's helpers treat (0, 0) as
// "the centre of the widget", so events are built here.
void SendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               QPoint pos) {
    QMouseEvent event(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void RightClick(QWidget* w, QPoint pos) {
    SendMouse(w, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, pos);
    SendMouse(w, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, pos);
}

void LeftDrag(QWidget* w, QPoint from, QPoint to) {
    SendMouse(w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
    SendMouse(w, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, to);
    SendMouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, to);
}

QString Plain(const std::string& log) {
    return QString::fromStdString(log).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CQuorvApp> m_app;

    CMainFrame& Frame() { return *m_app->MainFrame(); }
    CanvasWidget& Canvas() { return *Frame().Canvas(); }
    CQuorvView& View() { return Canvas().View(); }
    SideViewState& Sides() { return Canvas().Session().sides; }

    QAction* ToolbarAction(int id) {
        for (QAction* a : Frame().ToolBar()->actions())
            if (!a->isSeparator() && a->data().toInt() == id)
                return a;
        return nullptr;
    }
    void PressButton(int id) {
        QAction* action = ToolbarAction(id);
        QVERIFY(action);
        QWidget* button = Frame().ToolBar()->widgetForAction(action);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void AddPoints(std::initializer_list<QPoint> points) {
        for (QPoint p : points)
            RightClick(&Canvas(), p);
    }
    // The pixels of the canvas's frame that differ from a fresh paint of the
    // view by the immediate back-end offscreen: mapped in the canvas's
    // logical pixels onto its framebuffer's device pixels; -1 without a GL.
    int PixelsUnlikeAFreshPaint() {
        const QImage shown = Canvas().grabFramebuffer();
        Canvas().doneCurrent();
        std::unique_ptr<OffscreenGl> offscreen;
        if (const Outcome made = OffscreenGl::Create(offscreen); !made.ok) {
            qWarning("no offscreen GL: %s", made.reason.c_str());
            return -1;
        }
        if (!offscreen->Bind(shown.width(), shown.height()))
            return -1;
        ImmediateGl immediate;
        immediate.LoadIdentity();
        OnSize(immediate, View(), Canvas().width(), Canvas().height());
        immediate.Viewport(0, 0, shown.width(), shown.height());
        OnDraw(immediate, Canvas().Session().Scene());
        const RgbaImage fresh = offscreen->Read();
        offscreen->Release();
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor px = shown.pixelColor(x, y);
                const Rgba o = fresh.At(x, y);
                differing += px.red() != o.r || px.green() != o.g || px.blue() != o.b;
            }
        return differing;
    }

  private slots:
    void init() {
        // The command-line tests start the application themselves.
        const QByteArray name(QTest::currentTestFunction());
        if (name.startsWith("commandLine") || name.startsWith("startWithout"))
            return;
        Start({});
    }

    void Start(const CommandLineInfo& info) {
        m_app = std::make_unique<CQuorvApp>();
        QVERIFY(m_app->InitInstance(info));
        QVERIFY(QTest::qWaitForWindowExposed(&Frame()));
        // Keys and focus need the active window; with no window manager the
        // test activates it itself.
        Frame().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Frame()));
        QCoreApplication::processEvents();
    }

    void cleanup() {
        PinLoadedLibraries();
        m_app.reset();
    }

    // Without the memory for the canvas's point arrays the window is not
    // made: a box says why and start-up fails, so that the program ends
    // with status 1. It runs first, while the process's address space holds
    // no freed arrays of earlier windows that the allocator could reuse
    // within the limit.
    void startWithoutMemoryForTheArraysSaysSo() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's allocator does not fail under an address space limit");
#endif
        std::size_t used = 0;
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0)
                used = std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
        QVERIFY(used > 0);
        rlimit saved{};
        QVERIFY(::getrlimit(RLIMIT_AS, &saved) == 0);
        SeenBox seen;
        bool answered = false;
        AnswerNextModal(seen, answered);
        bool started = true;
        {
            // Room for the widgets and the first array, not for all three.
            rlimit tight = saved;
            tight.rlim_cur = used + (std::size_t{64} << 20);
            QVERIFY(::setrlimit(RLIMIT_AS, &tight) == 0);
            m_app = std::make_unique<CQuorvApp>();
            started = m_app->InitInstance({});
            ::setrlimit(RLIMIT_AS, &saved);
        }
        QVERIFY(!started);
        QVERIFY(answered);
        QCOMPARE(seen.text, QStringLiteral("not enough memory"));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.title, QStringLiteral("quorv"));
        QVERIFY(!m_app->MainFrame());
        m_app.reset();
    }

    // Short of memory for the side views' buffers once the window stands:
    // the paint draws the scene without them, they are turned off in the
    // menu too, and a box says so; the polygon and its history stay.
    void shortOfMemoryForThePreviewTurnsItOff() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the sanitizer's allocator does not fail under an address space limit");
#endif
        for (const QPoint p : {QPoint(100, 100), QPoint(200, 120), QPoint(150, 200)})
            RightClick(&Canvas(), p);
        QCOMPARE(View().Model().m_nPoints, 3);
        const std::size_t steps = View().Model().GetHistory().UndoCount();
        std::size_t used = 0;
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0)
                used = std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
        QVERIFY(used > 0);
        rlimit saved{};
        QVERIFY(::getrlimit(RLIMIT_AS, &saved) == 0);
        SeenBox seen;
        bool answered = false;
        AnswerNextModal(seen, answered);
        auto* sp4 = Frame().findChild<QAction*>(QStringLiteral("previewSp4"));
        QVERIFY(sp4);
        {
            // Room for a paint, not for the preview's arrays of a million
            // points each.
            rlimit tight = saved;
            tight.rlim_cur = used + (std::size_t{24} << 20);
            QVERIFY(::setrlimit(RLIMIT_AS, &tight) == 0);
            sp4->trigger();
            ::setrlimit(RLIMIT_AS, &saved);
        }
        QTRY_VERIFY(answered);
        QCOMPARE(seen.text,
                 QStringLiteral("Not enough memory to draw the preview and the comb; they are "
                                "turned off."));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(Sides().m_nPreviewScheme, kPreviewNone);
        QVERIFY(!sp4->isChecked());
        QVERIFY(Frame().findChild<QAction*>(QStringLiteral("previewNone"))->isChecked());
        QCOMPARE(View().Model().m_nPoints, 3);
        QCOMPARE(View().Model().GetHistory().UndoCount(), steps);
        // With the memory back, the preview can be had again.
        sp4->trigger();
        QCOMPARE(Sides().m_nPreviewScheme, SCHEME_SP4);
    }

    // The command line names at most the one file that is opened; options
    // are the parser's, and "--" ends them.
    void commandLineOpensTheFirstFileNamed() {
        const struct {
            QStringList args;
            QString file;
            QStringList ignored;
        } cases[] = {
            {{}, {}, {}},
            {{"a.txt"}, "a.txt", {}},
            {{"a.txt", "b.txt"}, "a.txt", {"b.txt"}},
            {{"/tmp/x y.txt", "b.txt", "c.txt"}, "/tmp/x y.txt", {"b.txt", "c.txt"}},
            {{"--", "-p.txt"}, "-p.txt", {}},
            // The toolkit's options are the window's to read, not files.
            {{"-platform", "xcb", "a.txt", "-reverse", "--style=fusion"}, "a.txt", {}},
            {{"-style", "fusion", "--", "-style"}, "-style", {}},
        };
        for (const auto& c : cases) {
            QCommandLineParser parser;
            DescribeCommandLine(parser);
            QVERIFY2(parser.parse(WithoutToolkitOptions(QStringList{"quorv"} + c.args)),
                     qPrintable(parser.errorText()));
            const CommandLineInfo info = ParseCommandLine(parser);
            QCOMPARE(info.fileName, c.file);
            QCOMPARE(info.ignored, c.ignored);
        }
        // Anything else that looks like an option is refused.
        QCommandLineParser parser;
        DescribeCommandLine(parser);
        QVERIFY(!parser.parse(WithoutToolkitOptions({"quorv", "--bogus", "a.txt"})));
        QCOMPARE(parser.errorText(), QStringLiteral("Unknown option 'bogus'."));
    }

    // A file named on the command line goes through the load button's path
    // once the window is up: the same box (owned by the main window), the
    // same title; only a file that loaded enters the recent list.
    void commandLineLoadsThroughTheLoadButton_data() {
        QTest::addColumn<QByteArray>("content"); // empty: no such file
        QTest::addColumn<QString>("text");       // of the box; %1 is the path
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("points");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("recent");
        QTest::newRow("point file")
            << QByteArray("[velkmarin.eilute.BUTINAI.turi.buti.faile]\r\n10:20\r\n300:40\r\n"
                          "120:250\r\n")
            << "loaded successfully" << int(QMessageBox::Information) << 3 << "start.txt - quorv"
            << true;
        QTest::newRow("missing file")
            << QByteArray() << "cannot read file: %1\nNo such file or directory"
            << int(QMessageBox::Critical) << 0 << "Untitled - quorv" << false;
        QTest::newRow("not a point file")
            << QByteArray("10:20\r\n") << "wrong file format" << int(QMessageBox::Critical) << 0
            << "Untitled - quorv" << false;
    }

    void commandLineLoadsThroughTheLoadButton() {
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        QFETCH(int, icon);
        QFETCH(int, points);
        QFETCH(QString, title);
        QFETCH(bool, recent);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("start.txt"));
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }

        SeenBox seen;
        bool answered = false;
        AnswerNextModal(seen, answered);
        CommandLineInfo info;
        info.fileName = path;
        Start(info);
        QTRY_VERIFY(answered);
        QVERIFY(seen.owned);
        QCOMPARE(seen.text, text.contains(QLatin1String("%1")) ? text.arg(path) : text);
        QCOMPARE(int(seen.icon), icon);
        QCOMPARE(View().Model().m_nPoints, points);
        if (points > 0) {
            QCOMPARE(View().Model().m_points[1].x, 300.0);
            QCOMPARE(View().Model().m_points[1].y, 40.0);
        }
        QCOMPARE(Frame().windowTitle(), title);
        QCOMPARE(m_app->RecentFiles().Entries().contains(QFileInfo(path).absoluteFilePath()),
                 recent);
        QVERIFY(Frame().LogView().m_strLog.empty());
    }

    // A name that is not UTF-8 is opened by the bytes of its argument, not
    // by what its decoding to text would encode back to.
    void commandLineOpensANameThatIsNotUtf8() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const std::string raw = QFile::encodeName(dir.path()).toStdString() + "/\xff\xfe.txt";
        {
            std::ofstream file(raw, std::ios::binary);
            file << "[velkmarin.eilute.BUTINAI.turi.buti.faile]\r\n10:20\r\n300:40";
        }
        std::string program = "quorv";
        char* argv[] = {program.data(), const_cast<char*>(raw.c_str()), nullptr};
        QCommandLineParser parser;
        DescribeCommandLine(parser);
        QVERIFY(parser.parse({QString::fromLocal8Bit(argv[0]), QString::fromLocal8Bit(argv[1])}));
        CommandLineInfo info = ParseCommandLine(parser);
        info.fileBytes = RawArgument(info.fileName, 2, argv);

        SeenBox seen;
        bool answered = false;
        AnswerNextModal(seen, answered);
        Start(info);
        QTRY_VERIFY(answered);
        QCOMPARE(seen.text, QStringLiteral("loaded successfully"));
        QCOMPARE(View().Model().m_nPoints, 2);
        QCOMPARE(m_app->Document()->GetTitle(), std::string("\xff\xfe.txt"));
    }

    // The editor's pixel is one logical pixel at every screen scale: the same
    // clicks save the same bytes at scale factors 1 and 2, and the grid and
    // the markers keep their logical size (twice as many device pixels).
    // Each scale needs a process of its own: this test runs
    // scaledClicksAndMeasures in this executable, once per factor.
    void sameClicksSaveTheSameFilesAtEveryScale() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QMap<QString, QStringList> measures;
        const QStringList factors{QStringLiteral("1"), QStringLiteral("1.5"), QStringLiteral("2")};
        for (const QString& factor : factors) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_SCALE_FACTOR"), factor);
            env.insert(QStringLiteral("QUORV_SCALED_OUT"), dir.filePath(factor + ".qpts"));
            // In a sanitizer build only this process checks for leaks at
            // exit: the leak checker's tracer has been seen to crash in the
            // children, whose windows are the same as this one's.
            const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
            env.insert(QStringLiteral("ASAN_OPTIONS"),
                       asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("detect_leaks=0"));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("scaledClicksAndMeasures")});
            QVERIFY(child.waitForFinished(120000));
            const QByteArray output = child.readAll();
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     output.constData());
            QFile m(dir.filePath(factor + ".qpts.measures"));
            QVERIFY(m.open(QIODevice::ReadOnly));
            measures[factor] = QString::fromLatin1(m.readAll()).split(QLatin1Char(' '));
        }
        for (const char* suffix : {".qpts", ".qpts.ps"}) {
            QFile one(dir.filePath(QStringLiteral("1") + QLatin1String(suffix)));
            QVERIFY(one.open(QIODevice::ReadOnly));
            const QByteArray a = one.readAll();
            QVERIFY(a.size() > 40);
            for (const QString& factor : factors) {
                QFile other(dir.filePath(factor + QLatin1String(suffix)));
                QVERIFY(other.open(QIODevice::ReadOnly));
                QVERIFY2(other.readAll() == a, qPrintable(factor + QLatin1String(suffix)));
            }
        }
        // "ratio grid-pitch marker-width", the last two in device pixels: the
        // pitch is 10 logical pixels; the marker's outline is one device
        // pixel wide at every scale, so its width grows by the ratio give or
        // take that pixel.
        const int w1 = measures[QStringLiteral("1")].value(2).toInt();
        QVERIFY2(w1 >= 6 && w1 <= 9, qPrintable(measures[QStringLiteral("1")].join(' ')));
        for (const QString& factor : factors) {
            const QStringList m = measures[factor];
            const double ratio = factor.toDouble();
            QCOMPARE(m.value(0).toDouble(), ratio);
            QCOMPARE(m.value(1).toInt(), qRound(10 * ratio));
            QVERIFY2(std::abs(m.value(2).toInt() - ratio * w1) <= ratio,
                     qPrintable(factor + QLatin1Char(':') + m.join(' ')));
        }
    }

    void scaledClicksAndMeasures() {
        const QString out = qEnvironmentVariable("QUORV_SCALED_OUT");
        if (out.isEmpty())
            QSKIP("run by sameClicksSaveTheSameFilesAtEveryScale with a scale factor");
        CanvasWidget& canvas = Canvas();
        const qreal ratio = canvas.devicePixelRatioF();
        QCOMPARE(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
        QCOMPARE(canvas.size(), QSize(500, 400));
        // Device pixel of a logical coordinate.
        const auto device = [ratio](int logical) { return qRound(logical * ratio); };
        AddPoints({QPoint(31, 47), QPoint(250, 60), QPoint(333, 301), QPoint(120, 287)});
        SendMouse(&canvas, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
                  QPoint(251, 61));
        SendMouse(&canvas, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(270, 85));
        SendMouse(&canvas, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
                  QPoint(271, 86));
        // A short drag of the last point: its two frames are partial, and
        // the canvas then shows what a fresh paint of the same device pixels
        // shows.
        const long long partialBefore = Canvas().Retained().PartialFrames();
        SendMouse(&canvas, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
                  QPoint(120, 287));
        SendMouse(&canvas, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(124, 291));
        SendMouse(&canvas, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
                  QPoint(125, 290));
        QCOMPARE(Canvas().Retained().PartialFrames() - partialBefore, 2);
        QCOMPARE(PixelsUnlikeAFreshPaint(), 0);
        // Measured in the canvas's frame buffer, in device pixels: the
        // distance between grid columns along a row between two grid rows,
        // and the width of the first point's yellow marker.
        const QImage shown = canvas.grabFramebuffer();
        QCOMPARE(shown.size(), QSize(device(500), device(400)));
        const auto grid = [](QColor c) {
            return c.red() >= 24 && c.red() <= 27 && c.green() == c.red() && c.blue() == c.red();
        };
        QList<int> columns;
        for (int x = 0; x < shown.width(); ++x)
            if (grid(shown.pixelColor(x, device(5))))
                columns << x;
        QVERIFY(columns.size() > 10);
        QSet<int> pitches;
        for (qsizetype i = 1; i < columns.size(); ++i)
            pitches << columns[i] - columns[i - 1];
        QCOMPARE(pitches.size(), 1);
        // The width of the first point's yellow marker (circle and square).
        int left = shown.width();
        int right = -1;
        for (int y = device(37); y < device(58); ++y)
            for (int x = device(21); x < device(42); ++x) {
                const QColor c = shown.pixelColor(x, y);
                if (c.red() > 200 && c.green() > 200 && c.blue() < 60) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        const int marker = right - left + 1;
        PressButton(ID_SCHEME_SP4);
        QStringList texts;
        int boxesLeft = 0;
        AnswerFileDialogAndBoxes(2, out, texts, boxesLeft);
        PressButton(ID_POINTS_SAVE);
        QCOMPARE(boxesLeft, 0);
        QCOMPARE(texts.size(), 1);

        QFile measures(out + QStringLiteral(".measures"));
        QVERIFY(measures.open(QIODevice::WriteOnly));
        measures.write(
            QStringLiteral("%1 %2 %3").arg(ratio).arg(*pitches.begin()).arg(marker).toLatin1());
    }

    void startsPlacedOnTopWithCaptionAndSettings() {
        CMainFrame& frame = Frame();
        // No window manager under Xvfb: the outer frame is the window itself.
        QCOMPARE(frame.frameGeometry(), QRect(50, 50, 500, 550));
        QVERIFY(frame.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(frame.windowTitle(), QStringLiteral("Untitled - quorv"));
        QSettings* settings = m_app->Settings();
        QCOMPARE(settings->organizationName(),
                 QStringLiteral("Local AppWizard-Generated Applications"));
        QCOMPARE(settings->applicationName(), QStringLiteral("quorv"));
        QCOMPARE(settings->format(), QSettings::NativeFormat);
        QVERIFY2(settings->fileName().startsWith(g_ownSettingsFolder.Path() + QLatin1Char('/')),
                 qPrintable(settings->fileName()));
        QCOMPARE(m_app->RecentFiles().Capacity(), 4);
        auto* ready = frame.statusBar()->findChild<QLabel*>(QStringLiteral("messagePane"));
        QVERIFY(ready);
        QCOMPARE(ready->text(), QStringLiteral("Ready"));
        for (const char* name : {"CAP", "NUM", "SCRL"})
            QVERIFY2(frame.statusBar()->findChild<QLabel*>(QString::fromLatin1(name)), name);
    }

    void logKeepsItsHeightAndCanvasTakesTheGrowth() {
        CMainFrame& frame = Frame();
        QtLogDisplay* log = frame.LogDisplayWidget();
        QCOMPARE(log->height(), 75);
        const QSize canvas = Canvas().size();
        qInfo("canvas client size at start-up: %d x %d", canvas.width(), canvas.height());
        QCOMPARE(canvas.width(), 500);
        // The half-sizes follow the canvas's client size.
        QCOMPARE(View().State().m_halfWidth, static_cast<float>(canvas.width()) * 0.5f);
        QCOMPARE(View().State().m_halfHeight, static_cast<float>(canvas.height()) * 0.5f);

        frame.resize(frame.width() + 40, frame.height() + 100);
        QTRY_COMPARE(Canvas().height(), canvas.height() + 100);
        QCOMPARE(log->height(), 75);
        QCOMPARE(Canvas().width(), canvas.width() + 40);
        QTRY_COMPARE(View().State().m_halfHeight, static_cast<float>(canvas.height() + 100) * 0.5f);
    }

    void menusHoldTheirItems() {
        const QList<QAction*> menus = Frame().menuBar()->actions();
        QCOMPARE(menus.size(), 5);
        const QStringList titles{"&File", "&Edit", "&View", "&Curve", "&Help"};
        // "-" is a separator.
        const QList<QStringList> items{
            {"&Export...", "-", "E&xit"},
            {"&Undo", "&Redo"},
            {"&Toolbar", "&Status Bar", "-", "Pre&vious Polygon", "Point &Markers", "&Grid", "-",
             "&Preview", "-", "Zoom &In", "Zoom &Out", "&Actual Size", "Zoom to &Fit"},
            {"sp&3", "sp3 &Reverse", "sp&4", "sp4 R&everse", "&Butterfly", "Butterfly Re&verse",
             "-", "&Save Points...", "&Load Points...", "-", "&Clear", "-", "Right Click &Deletes",
             "Re&move Last Point", "Left Click Marks S&tatic", "-", "Scheme &Family...",
             "Famil&y Step", "Family Ste&p Reverse"},
            {"&Keyboard Shortcuts...", "&About quorv..."}};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(menus[i]->text(), titles[i]);
            QStringList texts;
            for (QAction* a : menus[i]->menu()->actions())
                texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
            QCOMPARE(texts, items[i]);
        }
    }

    QAction* PreviewAction(const char* name) {
        return Frame().findChild<QAction*>(QString::fromLatin1(name));
    }
    QString MessagePane() {
        return Frame().statusBar()->findChild<QLabel*>(QStringLiteral("messagePane"))->text();
    }
    // Canvas pixels of one colour, to within the rounding of 8 bits, once
    // the canvas is painted.
    int PixelsOf(double r, double g, double b) {
        return PixelsOfColour(Canvas().grabFramebuffer(), r, g, b);
    }

    void previewMenuHoldsItsEntriesAndStartsOff() {
        const QMenu* preview = Frame().findChild<QMenu*>(QStringLiteral("viewPreview"));
        QVERIFY(preview);
        QStringList texts;
        QStringList checked;
        for (QAction* a : preview->actions()) {
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
            if (a->isChecked())
                checked << a->text();
        }
        QCOMPARE(texts, (QStringList{"&None", "sp&3", "sp&4", "&Butterfly",
                                     "Scheme Famil&y Member: fourpoint w=0.0625", "Ne&xt Scheme",
                                     "-", "Le&vels", "&More Levels", "Fe&wer Levels", "-",
                                     "&Curvature Comb", "&Fit Comb", "&Longer Teeth",
                                     "&Shorter Teeth", "&Denser Teeth", "Spa&rser Teeth"}));
        QCOMPARE(checked, (QStringList{"&None"}));
        const QMenu* levels = preview->findChild<QMenu*>(QStringLiteral("previewLevels"));
        QVERIFY(levels);
        texts.clear();
        checked.clear();
        for (QAction* a : levels->actions()) {
            texts << a->text();
            if (a->isChecked())
                checked << a->text();
        }
        QCOMPARE(texts, (QStringList{"&1 level", "&2 levels", "&3 levels", "&4 levels", "&5 levels",
                                     "&6 levels", "&7 levels", "&8 levels"}));
        QCOMPARE(checked, (QStringList{"&4 levels"}));
        QVERIFY(PreviewAction("previewComb")->isCheckable());
        QCOMPARE(Sides().m_nPreviewScheme, kPreviewNone);
        QVERIFY(!Sides().m_bShowComb);
    }

    // The menu entries draw the preview and the comb on the canvas and say
    // in the status bar what is drawn; the workspace and the log stay.
    void previewAndCombShowOnTheCanvas() {
        AddPoints({QPoint(100, 80), QPoint(380, 90), QPoint(360, 300), QPoint(120, 280),
                   QPoint(101, 81)});
        QCOMPARE(View().Model().m_nPoints, 5);
        QTRY_COMPARE(MessagePane(), QStringLiteral("Ready"));
        QCOMPARE(PixelsOf(kPreviewRed, kPreviewGreen, kPreviewBlue), 0);

        PreviewAction("previewSp4")->trigger();
        QTRY_COMPARE(MessagePane(), QStringLiteral("Preview: sp4, 4 levels, 65 points"));
        const int previewPixels = PixelsOf(kPreviewRed, kPreviewGreen, kPreviewBlue);
        QVERIFY2(previewPixels > 600, qPrintable(QString::number(previewPixels)));
        QCOMPARE(PixelsOf(kCombRed, kCombGreen, kCombBlue), 0);

        PreviewAction("previewComb")->trigger();
        QVERIFY(Sides().m_bShowComb);
        QVERIFY(PixelsOf(kCombRed, kCombGreen, kCombBlue) > 300);
        PreviewAction("previewLevels2")->trigger();
        QTRY_COMPARE(MessagePane(), QStringLiteral("Preview: sp4, 2 levels, 17 points; Comb: "
                                                   "scale 1x, a tooth at every vertex"));

        // An edit: the preview follows at once.
        PressButton(ID_POINTS_REMOVE_LAST);
        QTRY_COMPARE(MessagePane(), QStringLiteral("Preview: sp4, 2 levels, 7 points; Comb: "
                                                   "scale 1x, a tooth at every vertex"));
        PreviewAction("previewButterfly")->trigger();
        QTRY_COMPARE(MessagePane(), QStringLiteral("Preview: Butterfly needs a closed polygon; "
                                                   "Comb: scale 1x, no teeth"));
        QCOMPARE(PixelsOf(kPreviewRed, kPreviewGreen, kPreviewBlue), 0);
        QCOMPARE(PixelsOf(kCombRed, kCombGreen, kCombBlue), 0);

        // The comb alone follows the current polygon.
        PreviewAction("previewNone")->trigger();
        QTRY_COMPARE(MessagePane(), QStringLiteral("Comb: scale 1x, a tooth at every vertex"));
        const int combPixels = PixelsOf(kCombRed, kCombGreen, kCombBlue);
        QVERIFY(combPixels > 50);
        // Its keys work from the window: doubled teeth draw more pixels,
        // and the status says so; fitting brings them back.
        QTest::keyClick(&Frame(), Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(MessagePane(), QStringLiteral("Comb: scale 2x, a tooth at every vertex"));
        QVERIFY(PixelsOf(kCombRed, kCombGreen, kCombBlue) > combPixels);
        QTest::keyClick(&Frame(), Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(&Frame(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(MessagePane(), QStringLiteral("Comb: scale 1x, a tooth at every vertex"));
        QCOMPARE(Sides().m_nCombDenser, -1);
        PreviewAction("previewCombDenser")->trigger();
        QCOMPARE(Sides().m_nCombDenser, 0);
        PreviewAction("previewComb")->trigger();
        QVERIFY(!Sides().m_bShowComb);
        QCOMPARE(PixelsOf(kCombRed, kCombGreen, kCombBlue), 0);

        QCOMPARE(View().Model().m_nPoints, 4);
        QCOMPARE(View().Model().m_nPrevPoints, 0);
        QVERIFY(Frame().LogView().m_strLog.empty());
        QCOMPARE(Frame().windowTitle(), QStringLiteral("Untitled - quorv"));
        PreviewAction("previewLevels4")->trigger(); // the setting as the other tests expect it
    }

    // The number of levels is a setting; the preview and the comb are not.
    void previewLevelsSurviveARestart() {
        PreviewAction("previewLevels6")->trigger();
        PreviewAction("previewSp3")->trigger();
        PreviewAction("previewComb")->trigger();
        QCOMPARE(Sides().m_nPreviewLevels, 6);
        cleanup();
        Start({});
        QCOMPARE(Sides().m_nPreviewLevels, 6);
        QVERIFY(PreviewAction("previewLevels6")->isChecked());
        QVERIFY(PreviewAction("previewNone")->isChecked());
        QVERIFY(!PreviewAction("previewComb")->isChecked());
        QCOMPARE(Sides().m_nPreviewScheme, kPreviewNone);
        QVERIFY(!Sides().m_bShowComb);
        QCOMPARE(MessagePane(), QStringLiteral("Ready"));
        PreviewAction("previewLevels4")->trigger();
        cleanup();
        Start({});
        QCOMPARE(Sides().m_nPreviewLevels, 4);
    }

    void toolbarHasItsEntriesInOrder() {
        QToolBar* bar = Frame().ToolBar();
        // 0 marks a separator.
        const int expected[25] = {57664, 0,     32783, 32779, 32782, 0, 32788, 32784, 0,
                                  32789, 32791, 0,     32776, 32793, 0, 32773, 32774, 0,
                                  32775, 0,     32780, 0,     32781, 0, 32796};
        const QList<QAction*> actions = bar->actions();
        QCOMPARE(actions.size(), 25);
        for (int i = 0; i < 25; ++i) {
            QCOMPARE(actions[i]->isSeparator(), expected[i] == 0);
            if (expected[i] == 0)
                continue;
            QCOMPARE(actions[i]->data().toInt(), expected[i]);
            QWidget* button = bar->widgetForAction(actions[i]);
            QVERIFY(button);
            if (expected[i] == 57664) {
                QCOMPARE(actions[i]->toolTip(), QStringLiteral("About"));
                QVERIFY(!actions[i]->statusTip().isEmpty());
            } else {
                // The canvas commands have no prompt and no tooltip.
                QVERIFY2(actions[i]->toolTip().isEmpty(), qPrintable(QString::number(expected[i])));
                QVERIFY(actions[i]->statusTip().isEmpty());
                QVERIFY(button->toolTip().isEmpty());
            }
            const QPixmap face = actions[i]->icon().pixmap(QSize(16, 15));
            QCOMPARE(face.size(), QSize(16, 15));
        }
        QCOMPARE(bar->iconSize(), QSize(16, 15));
        QVERIFY(bar->isMovable());
        QVERIFY(bar->isFloatable());
        QCOMPARE(bar->allowedAreas(), Qt::AllToolBarAreas);
        QCOMPARE(Frame().toolBarArea(bar), Qt::TopToolBarArea);
    }

    void toolbarStripHasSixteenDrawnFaces() {
        const QImage strip(QStringLiteral(":/quorv/toolbar.bmp"));
        QCOMPARE(strip.size(), QSize(256, 15));
        QCOMPARE(strip.colorCount(), 16);
        QList<QImage> faces;
        for (int i = 0; i < 16; ++i) {
            const QImage face = strip.copy(i * 16, 0, 16, 15);
            int drawn = 0;
            for (int y = 0; y < 15; ++y)
                for (int x = 0; x < 16; ++x)
                    drawn += face.pixelColor(x, y) != QColor(192, 192, 192);
            QVERIFY2(drawn >= 8, qPrintable(QStringLiteral("face %1 is blank").arg(i)));
            faces << face;
        }
        // The three Rev faces are alike; every other face is its own.
        for (int i = 0; i < 16; ++i)
            for (int j = i + 1; j < 16; ++j) {
                const bool bothRev = (i == 5 || i == 7 || i == 9) && (j == 5 || j == 7 || j == 9);
                QCOMPARE(faces[i] == faces[j], bothRev);
            }
    }

    void canvasClicksAddAndDragPoints() {
        CanvasWidget& canvas = Canvas();
        // Pixel (0, 0) exactly, then a second point.
        AddPoints({QPoint(0, 0), QPoint(100, 120)});
        QCOMPARE(View().Model().m_nPoints, 2);
        QCOMPARE(View().Model().m_points[0].x, 0.0);
        QCOMPARE(View().Model().m_points[0].y, 0.0);
        QCOMPARE(View().Model().m_points[1].x, 100.0);
        QCOMPARE(View().Model().m_points[1].y, 120.0);

        // Drag the second point with the left button.
        SendMouse(&canvas, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
                  QPoint(101, 121));
        SendMouse(&canvas, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPoint(150, 160));
        SendMouse(&canvas, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
                  QPoint(150, 160));
        QCOMPARE(View().Model().m_nPoints, 2);
        QCOMPARE(View().Model().m_points[1].x, 150.0);
        QCOMPARE(View().Model().m_points[1].y, 160.0);

        // The canvas shows it: the last point's blue marker where it was
        // dropped, nothing blue at its old place, the first point's yellow
        // circle near the corner (its square lies under the segment).
        const QImage shown = canvas.grabFramebuffer();
        const auto count = [&shown](QRect r, auto pred) {
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    n += pred(shown.pixelColor(x, y));
            return n;
        };
        const auto blue = [](QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; };
        const auto yellow = [](QColor c) {
            return c.red() > 200 && c.green() > 200 && c.blue() < 60;
        };
        QVERIFY(blue(shown.pixelColor(150, 160)));
        QCOMPARE(count(QRect(96, 116, 9, 9), blue), 0);
        QVERIFY(count(QRect(0, 0, 5, 5), yellow) > 0);
    }

    void releaseOutsideTheCanvasLeavesTheDragOn() {
        CanvasWidget& canvas = Canvas();
        AddPoints({QPoint(40, 40), QPoint(100, 120)});
        SendMouse(&canvas, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton,
                  QPoint(100, 120));
        // Outside the client area: neither the move nor the release is the
        // canvas's message.
        const QPoint outside(canvas.width() + 20, 60);
        SendMouse(&canvas, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, outside);
        SendMouse(&canvas, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, outside);
        QVERIFY(View().State().m_bDragging);
        QCOMPARE(View().Model().m_points[1].x, 100.0);
        // Back over the canvas with no button held the point follows, until a
        // release inside places it.
        SendMouse(&canvas, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, QPoint(200, 90));
        QCOMPARE(View().Model().m_points[1].x, 200.0);
        QCOMPARE(View().Model().m_points[1].y, 90.0);
        SendMouse(&canvas, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton,
                  QPoint(210, 95));
        QVERIFY(!View().State().m_bDragging);
        QCOMPARE(View().Model().m_points[1].x, 210.0);
    }

    // The window's canvas shows exactly what the offscreen renderer draws for
    // the same workspace: same scene code, same back-end, same pixels.
    void canvasMatchesTheOffscreenImage() {
        AddPoints(
            {QPoint(0, 0), QPoint(60, 40), QPoint(230, 90), QPoint(140, 300), QPoint(61, 41)});
        PressButton(ID_SCHEME_SP3);
        // Written behind the view's back: the retained frame must be told.
        View().Model().m_points[2].bStatic = true;
        Canvas().Retained().Invalidate();
        RightClick(&Canvas(), QPoint(499, 399));
        const QImage shown = Canvas().grabFramebuffer().convertToFormat(QImage::Format_RGBA8888);

        // One thread may have only one API's context current: let go of the
        // window's GLX context before binding the EGL one.
        Canvas().doneCurrent();
        std::unique_ptr<OffscreenGl> offscreen;
        const Outcome made = OffscreenGl::Create(offscreen);
        QVERIFY2(made.ok, made.reason.c_str());
        std::unique_ptr<GlApi> gl;
        MakeRendererFromEnv(gl);
        const auto image = offscreen->Render(View(), shown.width(), shown.height(), *gl);
        offscreen->Release();
        QVERIFY(image);
        QCOMPARE(image->width, shown.width());
        QCOMPARE(image->height, shown.height());
        int differing = 0;
        int lit = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                const Rgba o = image->At(x, y);
                differing += c.red() != o.r || c.green() != o.g || c.blue() != o.b;
                lit += o.r > 100 || o.g > 100 || o.b > 100;
            }
        QCOMPARE(differing, 0);
        QVERIFY(lit > 200); // the scene really was drawn
    }

    // Mouse edits redraw only what they changed in the canvas's kept frame;
    // after drags (one snapping onto the first point), an insert, a delete
    // and a static mark the canvas holds what a fresh full paint by the
    // immediate back-end draws. Each edit paints its one frame before its
    // handler returns, also when the edits follow each other faster than
    // the screen refreshes (no waiting between them here).
    void canvasKeepsItsFrameThroughMouseEdits() {
        AddPoints(
            {QPoint(40, 40), QPoint(200, 60), QPoint(300, 200), QPoint(120, 300), QPoint(60, 250)});
        PressButton(ID_SCHEME_SP4);
        QTest::qWait(30);
        CanvasWidget* c = &Canvas();
        const long long paintsBefore = c->Paints();
        const long long partialBefore = Canvas().Retained().PartialFrames();
        const long long fullBefore = Canvas().Retained().FullFrames();
        int edits = 0;
        // One mouse event; `paints` is the number of frames it must have
        // painted by the time it returns, each of them partial.
        const auto send = [this, c, &edits](QEvent::Type type, Qt::MouseButton button,
                                            Qt::MouseButtons held, QPoint at, int paints) {
            const long long before = c->Paints();
            const long long partial = Canvas().Retained().PartialFrames();
            SendMouse(c, type, button, held, at);
            const QByteArray where = QByteArray::number(type) + " at " +
                                     QByteArray::number(at.x()) + "," + QByteArray::number(at.y());
            QVERIFY2(c->Paints() - before == paints,
                     (where + ": painted " + QByteArray::number(c->Paints() - before)).constData());
            QVERIFY2(Canvas().Retained().PartialFrames() - partial == paints, where.constData());
            edits += paints;
        };
        const auto drag = [&send](QPoint from, std::initializer_list<QPoint> path) {
            send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from, 0);
            QPoint last = from;
            for (QPoint p : path) {
                send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, p, 1);
                last = p;
            }
            send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, last, 1);
        };
        const auto rightClick = [&send](QPoint at) {
            send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, at, 0);
            send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, at, 1);
        };
        const PixelPos mid = ToPixel(View().Model().m_points[4]);
        drag({mid.x, mid.y}, {QPoint(mid.x + 3, mid.y + 2), QPoint(mid.x + 7, mid.y - 4)});
        if (QTest::currentTestFailed())
            return;
        // sp4 made 7 points of the 5; a click on the middle of a segment
        // inserts a point there.
        QCOMPARE(View().Model().m_nPoints, 7);
        const CurvePoint a = View().Model().m_points[3], b = View().Model().m_points[4];
        rightClick(QPoint(static_cast<int>((a.x + b.x) / 2), static_cast<int>((a.y + b.y) / 2)));
        QCOMPARE(View().Model().m_nPoints, 8);
        QVERIFY(PointsEqual(View().Model().m_points[5], b));
        View().State().m_bRightAdds = false;
        const PixelPos gone = ToPixel(View().Model().m_points[2]);
        rightClick(QPoint(gone.x, gone.y));
        View().State().m_bRightAdds = true;
        View().State().m_bLeftMoves = false;
        const PixelPos marked = ToPixel(View().Model().m_points[6]);
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, QPoint(marked.x, marked.y),
             1);
        View().State().m_bLeftMoves = true;
        // The last point dragged next to the first snaps onto it.
        const PixelPos first = ToPixel(View().Model().m_points[0]);
        const PixelPos last = ToPixel(View().Model().m_points[View().Model().m_nPoints - 1]);
        drag({last.x, last.y}, {QPoint(last.x - 5, last.y - 5), QPoint(first.x + 2, first.y + 3)});
        if (QTest::currentTestFailed())
            return;
        QVERIFY(View().IsClosed());
        QCOMPARE(Canvas().Retained().PartialFrames() - partialBefore, edits);
        QCOMPARE(Canvas().Retained().FullFrames() - fullBefore, 0);
        // Nothing was left over for the event loop to paint.
        QTest::qWait(30);
        QCOMPARE(c->Paints() - paintsBefore, edits);

        QCOMPARE(PixelsUnlikeAFreshPaint(), 0);

        // Toolbar commands in quick succession paint their whole frames at
        // once too.
        for (int i = 0; i < 2; ++i) {
            const long long paints = Canvas().Paints();
            const long long full = Canvas().Retained().FullFrames();
            PressButton(ID_TOGGLE_GRID);
            QCOMPARE(Canvas().Paints() - paints, 1);
            QCOMPARE(Canvas().Retained().FullFrames() - full, 1);
        }
    }

    void refinementAfterClickingIntoTheLog() {
        AddPoints({QPoint(50, 50), QPoint(200, 60), QPoint(220, 250)});
        QtLogDisplay* log = Frame().LogDisplayWidget();
        QVERIFY(log->toPlainText().isEmpty());
        QTest::mouseClick(log->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(log->hasFocus());
        QCOMPARE(Frame().GetActiveView(), &View());

        PressButton(ID_SCHEME_SP3);
        QCOMPARE(View().Model().m_nPrevPoints, 3);
        QVERIFY(View().Model().m_nPoints > 3);
        const QString first = log->toPlainText();
        QVERIFY2(first.startsWith(QStringLiteral("--->sp3\n")), qPrintable(first));
        QCOMPARE(first, Plain(Frame().LogView().m_strLog));

        // A second step stands above the first; the view shows the top.
        PressButton(ID_SCHEME_SP4);
        const QString both = log->toPlainText();
        QVERIFY(both.startsWith(QStringLiteral("--->sp4\n")));
        QVERIFY(both.endsWith(first));
        QCOMPARE(log->verticalScrollBar()->value(), 0);

        // Each step inserts its entry at the top and leaves the older text
        // alone: the pane is not refilled, so a step costs the same however
        // long the log is.
        QList<QList<int>> changes;
        const auto watch = connect(log->document(), &QTextDocument::contentsChange,
                                   [&changes](int at, int removed, int added) {
                                       changes.append({at, removed, added});
                                   });
        PressButton(ID_SCHEME_SP3_REVERSE);
        disconnect(watch);
        const QString three = log->toPlainText();
        QCOMPARE(three, Plain(Frame().LogView().m_strLog));
        QVERIFY(three.endsWith(both));
        QCOMPARE(changes, (QList<QList<int>>{{0, 0, int(three.size() - both.size())}}));
        QCOMPARE(log->verticalScrollBar()->value(), 0);

        // Read-only, no word wrap, and typing changes nothing.
        QVERIFY(log->isReadOnly());
        QCOMPARE(log->lineWrapMode(), QPlainTextEdit::NoWrap);
        QTest::keyClicks(log, QStringLiteral("xyz"));
        QCOMPARE(log->toPlainText(), three);
    }

    // The copy keys copy the selected log text while the log has the focus;
    // elsewhere they do nothing.
    void copyKeysCopyTheLogSelection_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Ctrl+C") << int(Qt::Key_C);
        QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert);
    }

    void copyKeysCopyTheLogSelection() {
        QFETCH(int, key);
        AddPoints({QPoint(50, 50), QPoint(200, 60), QPoint(220, 250)});
        PressButton(ID_SCHEME_SP3);
        QtLogDisplay* log = Frame().LogDisplayWidget();
        QTest::mouseClick(log->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(log->hasFocus());
        log->selectAll();
        const QString selected =
            log->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        QVERIFY(selected.startsWith(QStringLiteral("--->sp3\n")));
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->setText(QStringLiteral("before"));
        QTest::keyClick(log, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(clipboard->text(), selected);
        clipboard->setText(QStringLiteral("before"));
        QTest::keyClick(&Canvas(), Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("before"));
    }

    void nextPaneKeyKeepsTheCanvasActive() {
        AddPoints({QPoint(10, 10), QPoint(60, 10)});
        QTest::keyClick(&Frame(), Qt::Key_F6);
        QVERIFY(Frame().LogDisplayWidget()->hasFocus());
        QCOMPARE(Frame().GetActiveView(), &View());
        QTest::keyClick(&Frame(), Qt::Key_F6, Qt::ShiftModifier);
        QVERIFY(Canvas().hasFocus());
        PressButton(ID_POINTS_REMOVE_LAST);
        QCOMPARE(View().Model().m_nPoints, 1);
    }

    void modeToggleShowsAnInformationBox() {
        SeenBox seen;
        bool answered = false;
        AnswerNextModal(seen, answered);
        PressButton(ID_TOGGLE_RIGHT_MODE);
        QVERIFY(answered);
        QVERIFY(seen.owned);
        QCOMPARE(seen.title, QStringLiteral("quorv"));
        QCOMPARE(seen.text,
                 QStringLiteral("RIGHT mouse button is configured for points DELETING now"));
        QCOMPARE(seen.icon, QMessageBox::Information);
        QVERIFY(!View().State().m_bRightAdds);

        // Refusals carry the error icon.
        AnswerNextModal(seen, answered);
        Frame().Host().MessageBox("refused", MessageIcon::Error);
        QVERIFY(answered);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.title, QStringLiteral("quorv"));
    }

    void aboutBoxFromButtonAndMenu_data() {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("toolbar button") << false;
        QTest::newRow("Help menu") << true;
    }

    void aboutBoxFromButtonAndMenu() {
        QFETCH(bool, fromMenu);
        SeenBox seen;
        bool answered = false;
        AnswerNextModal(seen, answered);
        if (fromMenu)
            Frame().findChild<QAction*>(QStringLiteral("helpAbout"))->trigger();
        else
            PressButton(57664);
        QVERIFY(answered);
        QVERIFY(seen.owned);
        QCOMPARE(seen.title, QStringLiteral("About quorv"));
        // The version line as written, with the build's version in it.
        QCOMPARE(QString::fromLatin1(kVersionText), QStringLiteral("quorv Version ") +
                                                        QString::fromLatin1(kVersion) +
                                                        QStringLiteral(" release 2005.01.23"));
        QVERIFY2(seen.labels.contains(QString::fromLatin1(kVersionText)),
                 qPrintable(seen.labels.join(QLatin1Char('|'))));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // The caption shows the document's title as it is, whatever characters
    // the file name holds.
    void captionShowsTheTitleVerbatim_data() {
        QTest::addColumn<QString>("title");
        for (const char* title : {"curve.txt", "a[*]b.txt", "[*]", "[*][*].txt", "x [*] y"})
            QTest::newRow(title) << QString::fromLatin1(title);
    }

    void captionShowsTheTitleVerbatim() {
        QFETCH(QString, title);
        Frame().Host().SetDocumentTitle(title.toStdString());
        QCOMPARE(Frame().windowHandle()->title(), title + QStringLiteral(" - quorv"));
    }

    void newDocumentKeepsWorkspaceAndLog() {
        AddPoints({QPoint(30, 30), QPoint(90, 40), QPoint(120, 140)});
        PressButton(ID_SCHEME_SP3);
        const int points = View().Model().m_nPoints;
        const std::string log = Frame().LogView().m_strLog;
        Frame().Host().SetDocumentTitle("curve.txt");
        QCOMPARE(Frame().windowTitle(), QStringLiteral("curve.txt - quorv"));

        QTest::keyClick(&Frame(), Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(Frame().windowTitle(), QStringLiteral("Untitled - quorv"));
        QCOMPARE(View().Model().m_nPoints, points);
        QCOMPARE(View().Model().m_nPrevPoints, 3);
        QCOMPARE(Frame().LogView().m_strLog.str(), log);

        // Cut and paste do nothing; Ctrl+Z undoes the step.
        for (auto [key, mods] : {std::pair{Qt::Key_X, Qt::ControlModifier},
                                 {Qt::Key_V, Qt::ControlModifier},
                                 {Qt::Key_Delete, Qt::ShiftModifier}})
            QTest::keyClick(&Canvas(), key, mods);
        QCOMPARE(View().Model().m_nPoints, points);
        QTest::keyClick(&Canvas(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(View().Model().m_nPoints, 3);
        QVERIFY(Frame().LogView().m_strLog.str().starts_with("--->Undo sp3\r\n"));
    }

    // The Edit menu names the step to undo and the one to redo, each key
    // takes them, and an entry with nothing to do is disabled. After undoing
    // a mouse edit the canvas draws a partial frame, and it still equals a
    // fresh paint.
    void editMenuAndKeysUndoAndRedo() {
        QAction* undo = Frame().findChild<QAction*>(QStringLiteral("editUndo"));
        QAction* redo = Frame().findChild<QAction*>(QStringLiteral("editRedo"));
        QVERIFY(undo && redo);
        QCOMPARE(undo->text(), QStringLiteral("&Undo"));
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());

        AddPoints({QPoint(40, 40), QPoint(200, 60), QPoint(300, 200), QPoint(120, 300)});
        PressButton(ID_SCHEME_SP4);
        QCOMPARE(undo->text(), QStringLiteral("&Undo sp4"));
        QVERIFY(undo->isEnabled());
        const int refined = View().Model().m_nPoints;
        QTest::keyClick(&Canvas(), Qt::Key_Backspace, Qt::AltModifier);
        QCOMPARE(View().Model().m_nPoints, 4);
        QCOMPARE(redo->text(), QStringLiteral("&Redo sp4"));
        QCOMPARE(undo->text(), QStringLiteral("&Undo Add"));
        QTest::keyClick(&Canvas(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(View().Model().m_nPoints, refined);
        QVERIFY(!redo->isEnabled());
        QTest::keyClick(&Canvas(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&Canvas(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(View().Model().m_nPoints, refined);
        const std::string log = Frame().LogView().m_strLog.str();
        QVERIFY2(log.starts_with("--->Redo sp4\r\n\tnew total points = " + std::to_string(refined) +
                                 "\r\n\tpolygon is open\r\n--->Undo sp4"),
                 log.c_str());

        // A drag, then its undo and redo: partial frames, like the drag's own.
        QTest::qWait(30);
        const PixelPos p = ToPixel(View().Model().m_points[2]);
        LeftDrag(&Canvas(), QPoint(p.x, p.y), QPoint(p.x + 30, p.y - 20));
        QCOMPARE(undo->text(), QStringLiteral("&Undo Drag"));
        // Undo, redo and undo again, each one partial frame; then the frame
        // is compared with a fresh paint.
        const long long partial = Canvas().Retained().PartialFrames();
        const long long full = Canvas().Retained().FullFrames();
        for (QAction* action : {undo, redo, undo}) {
            action->trigger();
            QCOMPARE(ToPixel(View().Model().m_points[2]).x, action == undo ? p.x : p.x + 30);
        }
        QCOMPARE(Canvas().Retained().PartialFrames() - partial, 3);
        QCOMPARE(Canvas().Retained().FullFrames() - full, 0);
        QCOMPARE(PixelsUnlikeAFreshPaint(), 0);
    }

    // Ctrl+O and Ctrl+S are not the document's open and save (it reads and
    // writes nothing): they are the point file's load and save.
    void openAndSaveKeysAreThePointFileCommands() {
        const QKeySequence open(Qt::CTRL | Qt::Key_O);
        const QKeySequence save(Qt::CTRL | Qt::Key_S);
        QList<QAction*> all = Frame().findChildren<QAction*>();
        QVERIFY(!all.isEmpty());
        int bound = 0;
        for (QAction* a : all)
            for (const QKeySequence& k : a->shortcuts()) {
                if (k == open)
                    QCOMPARE(a->data().toInt(), int(ID_POINTS_LOAD));
                if (k == save)
                    QCOMPARE(a->data().toInt(), int(ID_POINTS_SAVE));
                bound += k == open || k == save;
            }
        QCOMPARE(bound, 2);
    }

    // A right click on the bars opens nothing: the toolbar and the status
    // bar are shown and hidden through the View menu only.
    void barsHaveNoContextMenu_data() {
        QTest::addColumn<QString>("bar");
        QTest::newRow("toolbar") << "toolbar";
        QTest::newRow("menu bar") << "menubar";
        QTest::newRow("status bar") << "statusbar";
    }

    void barsHaveNoContextMenu() {
        QFETCH(QString, bar);
        QWidget* target = Frame().statusBar();
        if (bar == QLatin1String("toolbar"))
            target = Frame().ToolBar();
        else if (bar == QLatin1String("menubar"))
            target = Frame().menuBar();
        const QPoint at(3, 3);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
        QWidget* popup = QApplication::activePopupWidget();
        if (popup)
            popup->close();
        QVERIFY(!popup);
    }

    // A floating toolbar dropped partly off screen comes back onto it, its
    // last button included. It floats here as the toolbar floats itself: a
    // frameless tool window.
    void floatingToolbarStaysOnScreen() {
        QToolBar* bar = Frame().ToolBar();
        bar->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        bar->show();
        QVERIFY(bar->isFloating());
        QVERIFY(QTest::qWaitForWindowExposed(bar));
        const QRect screen = bar->screen()->availableGeometry();
        const QPoint drops[] = {{screen.right() - 20, 100},
                                {-200, screen.bottom() - 5},
                                {screen.left() + 30, screen.top() + 40}};
        for (QPoint drop : drops) {
            bar->move(drop);
            QTRY_VERIFY2(screen.contains(bar->frameGeometry()),
                         qPrintable(QStringLiteral("dropped at %1,%2, now at %3,%4")
                                        .arg(drop.x())
                                        .arg(drop.y())
                                        .arg(bar->frameGeometry().x())
                                        .arg(bar->frameGeometry().y())));
        }
        // Dropped where it fits, it stays where it was dropped.
        QCOMPARE(bar->frameGeometry().topLeft(), drops[2]);
        QWidget* last = bar->widgetForAction(bar->actions().constLast());
        QVERIFY(screen.contains(last->mapToGlobal(last->rect().bottomRight())));
    }

    // Hidden and shown again through the View menu's command, a bar is back
    // at its place.
    void viewMenuHidesAndRestoresTheBars_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("toolbar") << 59392;
        QTest::newRow("status bar") << 59393;
    }

    void viewMenuHidesAndRestoresTheBars() {
        QFETCH(int, command);
        QWidget* bar = command == 59392 ? static_cast<QWidget*>(Frame().ToolBar())
                                        : static_cast<QWidget*>(Frame().statusBar());
        const QRect place = bar->geometry();
        QVERIFY(Frame().OnCommand(command));
        QVERIFY(!bar->isVisible());
        QVERIFY(Frame().OnCommand(command));
        QVERIFY(bar->isVisible());
        QTRY_COMPARE(bar->geometry(), place);
        QCOMPARE(Frame().toolBarArea(Frame().ToolBar()), Qt::TopToolBarArea);
    }

    void saveAndLoadButtonsRoundTripAPointFile() {
        AddPoints({QPoint(40, 40), QPoint(300, 60), QPoint(200, 300)});
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("round.txt"));
        QStringList texts;
        int left = 0;
        AnswerFileDialogAndBoxes(2, path, texts, left);
        PressButton(ID_POINTS_SAVE);
        QCOMPARE(left, 0);
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts[0].startsWith(QStringLiteral("saved successfully (2 files)")),
                 qPrintable(texts[0]));
        // The point files' extension is suggested, and the name typed is
        // saved as it is.
        QCOMPARE(lastSaveFilters, QStringList({QStringLiteral("Point files (*.qpts)"),
                                               QStringLiteral("All Files (*)")}));
        QVERIFY(QFile::exists(path));
        QVERIFY(QFile::exists(path + QStringLiteral(".ps")));
        QCOMPARE(Frame().windowTitle(), QStringLiteral("round.txt - quorv"));

        PressButton(ID_POINTS_CLEAR);
        QCOMPARE(View().Model().m_nPoints, 0);
        QCOMPARE(Frame().windowTitle(), QStringLiteral("Untitled - quorv"));

        texts.clear();
        AnswerFileDialogAndBoxes(2, path, texts, left);
        PressButton(ID_POINTS_LOAD);
        QCOMPARE(left, 0);
        QCOMPARE(texts, QStringList{QStringLiteral("loaded successfully")});
        QCOMPARE(View().Model().m_nPoints, 3);
        QCOMPARE(View().Model().m_points[2].x, 200.0);
        QCOMPARE(View().Model().m_points[2].y, 300.0);
        QCOMPARE(Frame().windowTitle(), QStringLiteral("round.txt - quorv"));
    }

    // A file dropped onto the window goes through the load button's path:
    // the same box, title and checks. Of several, the first is loaded;
    // what is not a local file is not taken.
    void droppedFilesLoadTheFirst() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString first = dir.filePath(QStringLiteral("first.qpts"));
        const QString bad = dir.filePath(QStringLiteral("bad.txt"));
        QFile file(first);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[velkmarin.eilute.BUTINAI.turi.buti.faile]\r\n5:6\r\n70:80");
        file.close();
        QFile badFile(bad);
        QVERIFY(badFile.open(QIODevice::WriteOnly));
        badFile.write("not a point file\r\n");
        badFile.close();

        const auto drop = [this](const QList<QUrl>& urls) {
            QMimeData data;
            data.setUrls(urls);
            const QPoint at = Canvas().mapTo(&Frame(), QPoint(100, 100));
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&Frame(), &enter);
            if (!enter.isAccepted())
                return false;
            QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&Frame(), &dropped);
            return dropped.isAccepted();
        };

        // Nothing to load: refused, nothing shown.
        QVERIFY(!drop({QUrl(QStringLiteral("https://example.org/a.qpts"))}));

        SeenBox seen;
        bool answered = false;
        AnswerNextModal(seen, answered);
        QVERIFY(drop({QUrl(QStringLiteral("https://example.org/a.qpts")),
                      QUrl::fromLocalFile(first), QUrl::fromLocalFile(bad)}));
        QTRY_VERIFY(answered);
        QVERIFY(seen.owned);
        QCOMPARE(seen.text, QStringLiteral("loaded successfully"));
        QCOMPARE(View().Model().m_nPoints, 2);
        QCOMPARE(View().Model().m_points[1].x, 70.0);
        QCOMPARE(Frame().windowTitle(), QStringLiteral("first.qpts - quorv"));

        // A file the loader refuses leaves polygon and title as they are.
        AnswerNextModal(seen, answered);
        QVERIFY(drop({QUrl::fromLocalFile(bad), QUrl::fromLocalFile(first)}));
        QTRY_VERIFY(answered);
        QCOMPARE(seen.text, QStringLiteral("wrong file format"));
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(View().Model().m_nPoints, 2);
        QCOMPARE(Frame().windowTitle(), QStringLiteral("first.qpts - quorv"));
    }

    void loadDialogAcceptsANameThatDoesNotExist() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("missing.txt"));
        // The dialog takes the typed name as it is and the loader reports
        // that it cannot read it. A dialog that refuses the name stays up
        // and is cancelled when it is seen again.
        int dialogsSeen = 0;
        QStringList texts;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                // Queued, so that a box the dialog opens from accept() is
                // answered by this timer too (it does not fire re-entrantly).
                if (++dialogsSeen == 1) {
                    TypeFileName(*dialog, path);
                    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                } else {
                    QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
                }
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                texts << box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        timer.start();
        PressButton(ID_POINTS_LOAD);
        timer.stop();
        QCOMPARE(dialogsSeen, 1);
        QCOMPARE(texts, QStringList{QStringLiteral("cannot read file: ") + path +
                                    QStringLiteral("\nNo such file or directory")});
    }

    void statusBarShowsOnlyTheAboutPrompt() {
        QStatusBar* status = Frame().statusBar();
        ToolbarAction(57664)->showStatusText(Frame().ToolBar());
        QCOMPARE(status->currentMessage(),
                 QStringLiteral("Display program information, version number and copyright"));
        ToolbarAction(ID_SCHEME_SP3)->showStatusText(Frame().ToolBar());
        QVERIFY(status->currentMessage().isEmpty());
        // With no temporary message the idle text stands.
        QVERIFY(status->findChild<QLabel*>(QStringLiteral("messagePane"))->isVisible());
    }

    // At rest the status bar holds the message pane and the three key
    // indicators; every menu prompt fits whole left of them, and a message
    // longer than its pane is cut short instead of widening the window.
    void statusBarKeepsTheWindowsSize() {
        CMainFrame& frame = Frame();
        QStatusBar* status = frame.statusBar();
        const auto panes = [status] {
            QList<QLabel*> labels;
            for (QLabel* l : status->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
                if (l->isVisible())
                    labels << l;
            std::sort(labels.begin(), labels.end(),
                      [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
            QStringList names;
            for (QLabel* l : labels)
                names << l->objectName();
            return names;
        };
        QCOMPARE(panes(), (QStringList{"messagePane", "CAP", "NUM", "SCRL"}));
        const int room = status->findChild<QLabel*>(QStringLiteral("CAP"))->x();
        QStringList cut;
        for (QAction* action : frame.menuBar()->findChildren<QAction*>()) {
            const QString prompt = action->statusTip();
            if (status->fontMetrics().horizontalAdvance(prompt) + 8 > room)
                cut << prompt;
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(" | "))));

        AddPoints({QPoint(100, 80), QPoint(380, 90), QPoint(360, 300), QPoint(120, 280),
                   QPoint(101, 81)});
        const QRect placed = frame.frameGeometry();
        PreviewAction("previewSp4")->trigger();
        PreviewAction("previewComb")->trigger();
        PreviewAction("previewLevels2")->trigger();
        const QString message = QStringLiteral(
            "Preview: sp4, 2 levels, 17 points; Comb: scale 1x, a tooth at every vertex");
        QTRY_COMPARE(MessagePane(), message);
        auto* pane = status->findChild<QLabel*>(QStringLiteral("messagePane"));
        QVERIFY2(pane->fontMetrics().horizontalAdvance(message) > pane->width(),
                 "the message fits; the case shows nothing");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        QVERIFY2(frame.minimumSizeHint().width() <= placed.width(),
                 qPrintable(QString::number(frame.minimumSizeHint().width())));
        QCOMPARE(frame.frameGeometry(), placed);
        PreviewAction("previewComb")->trigger();
        PreviewAction("previewNone")->trigger();
        PreviewAction("previewLevels4")->trigger(); // the setting as the other tests expect it
    }

    void lockIndicatorsFollowTheKeyboard() {
        // Caps Lock pressed on the X server itself, as a user would.
        auto* cap = Frame().statusBar()->findChild<QLabel*>(QStringLiteral("CAP"));
        QVERIFY(cap);
        QCOMPARE(cap->text(), QString());
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {QStringLiteral("key"), QStringLiteral("Caps_Lock")}),
                 0);
        QTRY_COMPARE(cap->text(), QStringLiteral("CAP"));
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {QStringLiteral("key"), QStringLiteral("Caps_Lock")}),
                 0);
        QTRY_COMPARE(cap->text(), QString());
    }

    // Printing to a PDF file writes the PDF export's drawing: through
    // Ctrl+P and the print dialog's own print-to-file choice (no printer is
    // needed), and straight onto a PDF printer.
    void printsTheCanvasToPdf_data() {
        QTest::addColumn<bool>("throughTheDialog");
        QTest::newRow("Ctrl+P and the print dialog") << true;
        QTest::newRow("PDF printer") << false;
    }

    void printsTheCanvasToPdf() {
        QFETCH(bool, throughTheDialog);
        AddPoints({QPoint(40, 40), QPoint(300, 200)});
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("canvas.pdf"));
        if (throughTheDialog) {
            bool answered = false;
            QString problem;
            auto* timer = new QTimer;
            timer->setInterval(10);
            QObject::connect(timer, &QTimer::timeout, [&, timer] {
                auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
                if (!dialog || !dialog->isVisible())
                    return;
                timer->stop();
                timer->deleteLater();
                answered = true;
                if (!OwnedByTheMainWindow(dialog)) {
                    problem = QStringLiteral("print dialog not owned by the main window");
                    dialog->reject();
                    return;
                }
                // The dialog's own choice of "print to file", with our file name.
                auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
                auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
                if (!printers || !fileName) {
                    problem = QStringLiteral("print dialog without printer list or file name");
                    dialog->reject();
                    return;
                }
                const int pdfEntry = printers->findText(QStringLiteral("PDF"), Qt::MatchContains);
                if (pdfEntry < 0) {
                    problem = QStringLiteral("no print-to-PDF entry");
                    dialog->reject();
                    return;
                }
                printers->setCurrentIndex(pdfEntry);
                fileName->setText(path);
                dialog->accept();
            });
            timer->start();
            QTest::keyClick(&Frame(), Qt::Key_P, Qt::ControlModifier);
            QVERIFY(answered);
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        } else {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            QVERIFY(Frame().PrintCanvas(printer));
        }
        QFile pdf(path);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QByteArray bytes = pdf.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        // The export's vector drawing (cairo's), not a picture of the screen.
        QVERIFY2(bytes.contains("cairo"), "not the PDF export");
        QVERIFY2(!bytes.contains("/Image"), "a picture on the page");
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
