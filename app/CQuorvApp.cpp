// Start-up of the application and its two commands.
#include "app/CQuorvApp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QIcon>
#include <QSettings>
#include <cstdio>
#include <new>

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
    const QStringList files = parser.positionalArguments();
    if (!files.isEmpty())
        info.fileName = files.front();
    return info;
}

std::string RawArgument(const QString& decoded, int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (QString::fromLocal8Bit(argv[i]) == decoded)
            return argv[i];
    return {};
}

CQuorvApp::CQuorvApp() {
    InitResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quorv/quorv.png")));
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

bool CQuorvApp::InitInstance(const CommandLineInfo& info) {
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

    // Topmost at (50, 50) with an outer size of 500 x 550. The frame's
    // decoration is known only once it is shown; without a window manager
    // there is none and the outer size is the window's own.
    CMainFrame& frame = *m_pMainWnd;
    frame.move(50, 50);
    frame.resize(500, 550);
    frame.show();
    const QSize decoration = frame.frameGeometry().size() - frame.size();
    if (!decoration.isEmpty())
        frame.resize(QSize(500, 550) - decoration);
    frame.move(50, 50);

    // A file on the command line goes through the toolbar's loader, with its
    // dialogs and messages, once the window stands.
    if (!info.fileName.isEmpty())
        OpenPointFile(info);
    return true;
}

bool CQuorvApp::ProcessShellCommand(const CommandLineInfo& /*info*/) {
    m_doc = std::make_unique<CQuorvDoc>();
    if (!m_doc->OnNewDocument())
        return false;
    try {
        m_pMainWnd = std::make_unique<CMainFrame>(*m_doc, [this](int id) { return OnCommand(id); });
        m_pMainWnd->resize(500, 550);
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
        ShowAppMessageBox(nullptr, QStringLiteral("not enough memory"), QMessageBox::Critical);
        return false;
    }
    return true;
}

void CQuorvApp::OpenPointFile(const CommandLineInfo& info) {
    const QString& path = info.fileName;
    const std::string encoded = QFile::encodeName(path).toStdString();
    const std::string bytes = info.fileBytes.empty() ? encoded : info.fileBytes;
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
    CAboutDialog about(m_pMainWnd.get());
    about.exec();
}

void CQuorvApp::OnFileNew() {
    // The single document is kept: a new title, then the views refresh. The
    // workspace and the log stay as they are.
    if (!m_doc->OnNewDocument())
        return;
    m_pMainWnd->OnUpdateViews();
}
