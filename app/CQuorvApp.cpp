// SPDX-License-Identifier: MIT
// Start-up of the application and its two commands.
#include "app/CQuorvApp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QOpenGLContext>
#include <QSemaphore>
#include <QSettings>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <signal.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "app/AddressSpaceReserve.h"
#include "app/AppIds.h"
#include "app/CAboutDialog.h"
#include "app/CMainFrame.h"
#include "app/CQuorvDoc.h"
#include "app/CanvasWidget.h"
#include "app/commands/CommandIds.h"
#include "app/process/ProcessSetup.h"
#include "editor/CQuorvView.h"
#include "io/FileAccess.h"
#include "platform/MessageBoxes.h"
#include "render/SideViewState.h"

namespace {
// The preview's number of levels, kept across runs.
const QString kPreviewLevelsKey = QStringLiteral("Settings/PreviewLevels");
} // namespace

// The resources live in this static library: they must be registered
// explicitly before the first use.
static void InitResources() {
    Q_INIT_RESOURCE(quorv);
}

void DescribeCommandLine(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("An interactive editor for refinement curves in the plane."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("A point file to load at start-up."),
                                 QStringLiteral("[file]"));
}

CommandLineInfo ParseCommandLine(const QCommandLineParser& parser) {
    CommandLineInfo info;
    QStringList files = parser.positionalArguments();
    if (!files.isEmpty())
        info.fileName = files.takeFirst();
    info.ignored = files;
    return info;
}

std::string RawArgument(const QString& decoded, int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == decoded)
            return argv[i];
    return {};
}

namespace {

// The options the toolkit's application object reads itself (Qt's widgets on
// X11), with the value they take, if any.
struct ToolkitOption {
    const char* name;
    const char* value; // nullptr for a flag
    const char* description;
};
constexpr ToolkitOption kToolkitOptions[] = {
    {"platform", "name[:options]", "The platform plugin to use (xcb, wayland, ...)."},
    {"platformpluginpath", "path", "A folder to look for platform plugins in."},
    {"platformtheme", "theme", "The platform theme to use."},
    {"plugin", "plugin", "An extra plugin to load (input devices)."},
    {"qwindowgeometry", "geometry", "The main window's geometry, as WxH+X+Y."},
    {"qwindowicon", "icon", "The main window's icon."},
    {"qwindowtitle", "title", "The main window's title."},
    {"reverse", nullptr, "Lays the window out right to left."},
    {"session", "session", "Restores the window from an earlier session."},
    {"style", "style", "The widget style (Fusion, Windows)."},
    {"stylesheet", "file", "A style sheet for the widgets."},
    {"widgetcount", nullptr, "Prints the number of widgets left at exit."},
    {"display", "display", "The X display to use (X11)."},
    {"name", "name", "The application name the window manager sees (X11)."},
    {"nograb", nullptr, "Never grabs the mouse or the keyboard (X11)."},
    {"dograb", nullptr, "Grabs even under a debugger (X11)."},
    {"sync", nullptr, "Talks to the X server synchronously, for debugging (X11)."},
};

} // namespace

QString ToolkitOptionsHelp() {
    QString text = QStringLiteral("\nToolkit options (read by Qt; one dash or two):\n");
    for (const ToolkitOption& o : kToolkitOptions) {
        QString left = QStringLiteral("  -") + QLatin1String(o.name);
        if (o.value)
            left += QStringLiteral(" <") + QLatin1String(o.value) + QLatin1Char('>');
        text += left.leftJustified(30) + QLatin1Char(' ') + QLatin1String(o.description) +
                QLatin1Char('\n');
    }
    return text;
}

QStringList WithoutToolkitOptions(const QStringList& arguments) {
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (i == 0 || !arg.startsWith(QLatin1Char('-'))) {
            kept << arg;
            continue;
        }
        if (arg == QStringLiteral("--")) {
            kept << arguments.mid(i);
            break;
        }
        // -name, --name and -name=value alike.
        QString name = arg.mid(arg.startsWith(QStringLiteral("--")) ? 2 : 1);
        const bool inlineValue = name.contains(QLatin1Char('='));
        name = name.section(QLatin1Char('='), 0, 0);
        bool toolkit = false;
        for (const ToolkitOption& option : kToolkitOptions) {
            if (name == QLatin1String(option.name)) {
                toolkit = true;
                if (option.value && !inlineValue)
                    ++i; // the value
            }
        }
        if (!toolkit)
            kept << arg;
    }
    return kept;
}

CQuorvApp::CQuorvApp() {
    InitResources();
    // The desktop matches the windows to their entry by the application id:
    // as the desktop file name, and as the window class (which the toolkit
    // takes from the application name). Settings are named explicitly and
    // do not follow it.
    const QString appId = QString::fromLatin1(kAppId);
    QGuiApplication::setDesktopFileName(appId);
    QCoreApplication::setApplicationName(appId);
    QApplication::setWindowIcon(
        QIcon::fromTheme(appId, QIcon(QStringLiteral(":/quorv/quorv.png"))));
}

namespace {
// Declares the start finished: the bound of WatchThreadStarts is lifted.
void StartFinished();
} // namespace

CQuorvApp::~CQuorvApp() {
    StartFinished();
    if (m_settings)
        m_recent.WriteList(*m_settings);
}

void CQuorvApp::SetRegistryKey(const QString& organization) {
    m_settings =
        std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, organization,
                                    QString::fromLatin1(kSettingsApplication));
}

void CQuorvApp::LoadStdProfileSettings(int maxRecent) {
    m_recent = RecentFileList(maxRecent);
    m_recent.ReadList(*m_settings);
}

namespace {

// Qt's raster paint engine (the toolbar, the log, the boxes), its image
// conversions and its smooth scaling split their work over Qt's global
// thread pool and wait for every part. A part handed to a thread that could
// not be started is never run, and the window waits for ever: under an
// address-space limit this hung the window in the middle of a paint. The
// pool's threads are therefore all started here and never expire, so that
// no paint needs a new one; a few are enough for the window's small raster
// surfaces.
constexpr int kPooledThreads = 4;

// Whether Qt warned that it could not start a thread (WatchThreadStarts).
std::atomic<bool> g_threadNotStarted{false};
std::atomic<bool> g_watchingStart{false};
QtMessageHandler g_beforeThreadWatch = nullptr;

// The bound on the start: a thread of its own that ends the program unless
// the start is declared finished in time.
struct StartWatch {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
};
std::shared_ptr<StartWatch> g_startWatch;

// False when the watching thread itself cannot be started.
bool WatchStart() {
    auto watch = std::make_shared<StartWatch>();
    try {
        std::thread([watch] {
            std::unique_lock lock(watch->mutex);
            if (watch->finished.wait_for(lock, std::chrono::seconds(kStartLimitSeconds),
                                         [&watch] { return watch->done; }))
                return;
            static const char text[] =
                "quorv: cannot open the window: it was not on screen after 60 s (a thread "
                "could not be started: not enough memory?)\n";
            static_assert(kStartLimitSeconds == 60, "the message names the limit");
            [[maybe_unused]] const ssize_t written = ::write(2, text, sizeof text - 1);
            std::_Exit(1);
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    g_startWatch = std::move(watch);
    return true;
}

void StartFinished() {
    if (std::shared_ptr<StartWatch> watch = std::exchange(g_startWatch, nullptr)) {
        {
            const std::lock_guard lock(watch->mutex);
            watch->done = true;
        }
        watch->finished.notify_all();
    }
}

void WatchThreadMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QLatin1String("QThread::start: Thread creation error")))
        g_threadNotStarted = true;
    if (g_beforeThreadWatch)
        g_beforeThreadWatch(type, context, text);
}

// False when they could not all be started.
bool StartPooledThreads() {
    QThreadPool& pool = *QThreadPool::globalInstance();
    const int count = std::clamp(pool.maxThreadCount(), 1, kPooledThreads);
    pool.setMaxThreadCount(count);
    pool.setExpiryTimeout(-1);
    // Each task keeps its thread until all have one. A task whose thread
    // could not be started never runs, so the wait is bounded.
    auto started = std::make_shared<QSemaphore>();
    auto go = std::make_shared<QSemaphore>();
    for (int i = 0; i < count; ++i)
        pool.start([started, go] {
            started->release();
            go->acquire();
        });
    const bool all = started->tryAcquire(count, 10000);
    go->release(count);
    return all;
}

// What the editor's large allocations leave free under an address-space
// limit (see AddressSpaceReserve.h) for what Qt and the GL driver allocate
// on their own during a paint, a message box or an event. Mesa's software
// rasteriser took up to 243 MB in the heaviest session measured (see
// docs/internals.md, "Short of memory in the window").
constexpr std::size_t kToolkitReserve = std::size_t{256} << 20;

// Qt ends the process with a fatal message (an abort) when the GL driver
// cannot give it a context or a visual, as Mesa does when it runs out of
// memory ("Could not initialize GLX"). Nothing can be drawn or kept after
// that; this says so in one line and exits with status 1 instead.
QtMessageHandler g_previousHandler = nullptr;

void EndOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        if (g_previousHandler)
            g_previousHandler(type, context, text);
        return;
    }
    std::fprintf(stderr,
                 "quorv: the window cannot go on: %s (not enough memory for the GL driver?)\n",
                 qPrintable(text.section(QLatin1Char('\n'), 0, 0)));
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

void WatchThreadStarts() {
    static const bool installed = [] {
        g_beforeThreadWatch = qInstallMessageHandler(&WatchThreadMessage);
        return true;
    }();
    (void)installed;
    g_watchingStart = true;
}

bool CQuorvApp::InitInstance(const CommandLineInfo& info) {
    SetUpAddressSpace();
    if (!g_previousHandler)
        g_previousHandler = qInstallMessageHandler(&EndOnFatal);
    // A thread of Qt's own that could not start (the X connection's event
    // reader above all) would leave the window waiting for ever for events.
    if (g_threadNotStarted) {
        std::fputs("quorv: cannot open the window: a thread could not be started (not enough "
                   "memory)\n",
                   stderr);
        return false;
    }
    if (g_watchingStart && !WatchStart()) {
        std::fputs("not enough memory\n", stderr);
        return false;
    }
    if (!StartPooledThreads()) {
        // Without them the first paint would hang, so no box either.
        std::fputs("not enough memory\n", stderr);
        return false;
    }
    ReserveAddressSpace(kToolkitReserve);
    SetRegistryKey(QString::fromLatin1(kSettingsOrganization));
    LoadStdProfileSettings(kRecentFileCount);
    if (!ProcessShellCommand(info))
        return false;

    // Of the preview only its number of levels is kept; the preview and the
    // comb themselves are off at every start.
    m_pMainWnd->SetPreviewLevels(
        m_settings->value(kPreviewLevelsKey, kDefaultPreviewLevels).toInt());
    m_pMainWnd->SetPreviewLevelsListener(
        [this](int levels) { m_settings->setValue(kPreviewLevelsKey, levels); });

    // Topmost at (50, 50) with an outer size of 500 x 550, the window
    // manager's decoration included; without a window manager there is none
    // and the outer size is the window's own.
    CMainFrame& frame = *m_pMainWnd;
    {
        // While the window first creates its GL surfaces and contexts, a
        // driver that runs out of memory may dereference what it failed to
        // get (Mesa's software rasteriser does so under an address-space
        // limit) or abort (its shader compiler, LLVM, and the allocator's
        // own checks do). Nothing of the editor exists yet to keep: the
        // guard says so and exits with status 1 instead of a crash.
        const GlDriverGuard guard(
            "quorv: cannot open the window: the GL driver failed (not enough memory?)\n");
        frame.ShowPlaced(QRect(50, 50, 500, 550));
        // A driver that could not be loaded or give a context (short of
        // memory) leaves Qt's window composition to crash at the first
        // paint: the window goes before that, with the reason.
        QOpenGLContext probe;
        if (!probe.create()) {
            std::fputs("quorv: cannot open the window: the GL driver failed (not enough memory?)\n",
                       stderr);
            m_pMainWnd.reset();
            return false;
        }
    }
    // Qt's window composition and the canvas draw the first frames with what
    // is left, and the driver crashes where it runs out: without the reserve
    // for them the window goes now, with the reason.
    if (!LeavesReserve(0)) {
        std::fputs("not enough memory\n", stderr);
        m_pMainWnd.reset();
        return false;
    }

    // A file on the command line goes through the toolbar's loader, with its
    // dialogs and messages, once the window stands on screen: its boxes then
    // have a mapped owner to stay above.
    if (!info.fileName.isEmpty())
        frame.RunWhenShown(
            [this, path = info.fileName, bytes = info.fileBytes] { OpenPointFile(path, bytes); });
    // The start is over once the canvas's first frame is on screen.
    QObject::connect(
        frame.Canvas(), &QOpenGLWidget::frameSwapped, frame.Canvas(), [] { StartFinished(); },
        Qt::SingleShotConnection);
    return true;
}

bool CQuorvApp::ProcessShellCommand(const CommandLineInfo& /*info*/) {
    m_doc = std::make_unique<CQuorvDoc>();
    if (!m_doc->OnNewDocument())
        return false;
    try {
        m_pMainWnd = std::make_unique<CMainFrame>(*m_doc, [this](int id) { return OnCommand(id); });
        m_pMainWnd->resize(500, 550);
        // A dropped file is opened as one named on the command line.
        m_pMainWnd->SetFileDropHandler([this](const QString& path) { OpenPointFile(path); });
        if (m_pMainWnd->OnCreate() != 0) {
            m_pMainWnd.reset();
            return false;
        }
    } catch (const std::bad_alloc&) {
        // The canvas's point arrays are made at full size with the window;
        // without them there is no editor. What was had is given back first,
        // so that the box can be shown.
        m_pMainWnd.reset();
        std::fputs("not enough memory\n", stderr);
        ShowStartupMessageBox(QStringLiteral("not enough memory"), QMessageBox::Critical);
        return false;
    }
    return true;
}

void CQuorvApp::OpenPointFile(const QString& path, const std::string& fileBytes) {
    const std::string encoded = QFile::encodeName(path).toStdString();
    const std::string bytes = fileBytes.empty() ? encoded : fileBytes;
    CMainFrame& frame = *m_pMainWnd;
    frame.Host().PresetOpenFileName(bytes);
    const bool handled = frame.OnCommand(ID_POINTS_LOAD);
    // Whatever happened, no later open may take this path unasked.
    frame.Host().PresetOpenFileName(std::nullopt);
    // A load that succeeded named the document after the file. The recent
    // list holds text: a name that is not UTF-8 does not go into it, since
    // the entry would open another file.
    if (handled && m_doc->GetTitle() == FileNameOf(bytes) && bytes == encoded) {
        m_recent.Add(path);
        m_recent.WriteList(*m_settings);
    }
}

bool CQuorvApp::OnCommand(int id) {
    switch (id) {
    case ID_APP_ABOUT:
        OnAppAbout();
        return true;
    case ID_FILE_NEW:
        OnFileNew();
        return true;
    default:
        return false;
    }
}

void CQuorvApp::OnAppAbout() {
    CAboutDialog about(*m_pMainWnd);
    about.exec();
}

void CQuorvApp::OnFileNew() {
    // The single document is kept: a new title, then the views refresh. The
    // workspace and the log stay as they are.
    if (!m_doc->OnNewDocument())
        return;
    m_pMainWnd->OnUpdateViews();
}
