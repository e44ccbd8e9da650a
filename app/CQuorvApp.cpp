// SPDX-License-Identifier: MIT
// Start-up of the application and its two commands.
#include "app/CQuorvApp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QOpenGLContext>
#include <QSettings>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#include <pthread.h>
#endif
#include <new>
#include <signal.h>
#include <unistd.h>

#include "app/AppIds.h"
#include "app/CAboutDialog.h"
#include "app/CMainFrame.h"
#include "app/CQuorvDoc.h"
#include "editor/CQuorvView.h"
#include "editor/Commands.h"
#include "io/FileAccess.h"
#include "platform/MessageBoxes.h"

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

QStringList WithoutToolkitOptions(const QStringList& arguments) {
    static const char* const kWithValue[] = {"platform",
                                             "platformpluginpath",
                                             "platformtheme",
                                             "plugin",
                                             "qwindowgeometry",
                                             "qwindowicon",
                                             "qwindowtitle",
                                             "style",
                                             "stylesheet",
                                             "display",
                                             "name",
                                             "session"};
    static const char* const kFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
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
        for (const char* option : kFlags)
            toolkit = toolkit || name == QLatin1String(option);
        for (const char* option : kWithValue) {
            if (name == QLatin1String(option)) {
                toolkit = true;
                if (!inlineValue)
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

CQuorvApp::~CQuorvApp() {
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

constexpr std::size_t kThreadStack = std::size_t{2} << 20;

// Blocks of a megabyte and more (polygons held by the undo history, the
// loader's and the steps' transient copies) are mapped on their own and given
// back whole when freed. Without this the allocator raises its threshold to
// the size of each large block freed, after which such blocks come from the
// heap and, coming and going in a changing order, leave it fragmented: the
// resident size then grew by a quarter over hundreds of load and refinement
// cycles.
//
// One arena for every thread: each further arena reserves 64 MB of address
// space, and the GL driver's and Qt's threads would take a dozen of them,
// so that under an address-space limit of a gigabyte or more a thread could
// not even be started. The editor allocates on its one thread.
//
// Threads started later (Qt's and the GL driver's) reserve 2 MB for their
// stacks instead of the stack limit's 8 MB: Qt waits for ever for a pooled
// thread that could not be started, which under an address-space limit a
// smaller reservation makes rarer.
void MapLargeBlocks() {
#if defined(__GLIBC__)
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
    ::mallopt(M_ARENA_MAX, 1);
    pthread_attr_t attributes;
    if (::pthread_getattr_default_np(&attributes) == 0) {
        std::size_t stack = 0;
        if (::pthread_attr_getstacksize(&attributes, &stack) == 0 && stack > kThreadStack) {
            ::pthread_attr_setstacksize(&attributes, kThreadStack);
            ::pthread_setattr_default_np(&attributes);
        }
        ::pthread_attr_destroy(&attributes);
    }
#endif
}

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

// While the window first creates its GL surfaces and contexts, a driver
// that runs out of memory may dereference what it failed to get (Mesa's
// software rasteriser does so under an address-space limit). Then nothing of
// the editor exists yet to keep: this says so and exits with status 1
// instead of a crash. Only async-signal-safe calls.
class GlStartGuard {
  public:
    GlStartGuard() {
        struct sigaction action {};
        action.sa_handler = &Crashed;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGSEGV, &action, &m_segv);
        ::sigaction(SIGBUS, &action, &m_bus);
    }
    ~GlStartGuard() {
        ::sigaction(SIGSEGV, &m_segv, nullptr);
        ::sigaction(SIGBUS, &m_bus, nullptr);
    }
    GlStartGuard(const GlStartGuard&) = delete;
    GlStartGuard& operator=(const GlStartGuard&) = delete;

  private:
    static void Crashed(int) {
        static const char text[] =
            "quorv: cannot open the window: the GL driver failed (not enough memory?)\n";
        [[maybe_unused]] const ssize_t written = ::write(2, text, sizeof text - 1);
        std::_Exit(1);
    }
    struct sigaction m_segv {};
    struct sigaction m_bus {};
};

} // namespace

bool CQuorvApp::InitInstance(const CommandLineInfo& info) {
    MapLargeBlocks();
    if (!g_previousHandler)
        g_previousHandler = qInstallMessageHandler(&EndOnFatal);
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
        const GlStartGuard guard;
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

    // A file on the command line goes through the toolbar's loader, with its
    // dialogs and messages, once the window stands on screen: its boxes then
    // have a mapped owner to stay above.
    if (!info.fileName.isEmpty())
        frame.RunWhenShown(
            [this, path = info.fileName, bytes = info.fileBytes] { OpenPointFile(path, bytes); });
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
