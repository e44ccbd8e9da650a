// SPDX-License-Identifier: MIT
// The application: settings, the recent-file list, the document and the
// main window, created in that order at start-up.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <string>

#include "app/RecentFileList.h"

class CMainFrame;
class CQuorvDoc;
class QSettings;

class QCommandLineParser;

// What the command line asks for; the file is empty for a new document.
struct CommandLineInfo {
    QString fileName;
    // The file's name as the bytes of its argument (a name need not be
    // UTF-8, and then the text above is not the name); empty when unknown.
    std::string fileBytes;
    // Further names, which are not opened.
    QStringList ignored;
};

// The options the program understands: help, version and a point file.
void DescribeCommandLine(QCommandLineParser& parser);
// The request of a parsed command line: the first file it names, if any;
// further names are ignored.
CommandLineInfo ParseCommandLine(const QCommandLineParser& parser);
// The bytes of the first of argv[1 .. argc-1] that decodes to `decoded`, as
// Qt decodes the arguments; empty when none does.
std::string RawArgument(const QString& decoded, int argc, char** argv);
// The arguments without the toolkit's own options (-platform NAME, -style
// NAME, -reverse, ...), which the window's application object reads.
QStringList WithoutToolkitOptions(const QStringList& arguments);
// The toolkit's options for --help-all, one per line after a heading.
QString ToolkitOptionsHelp();

// Notes every thread Qt could not start (it warns "QThread::start: Thread
// creation error"), short of memory or of threads, and has InitInstance
// bound the start: a thread that cannot be started can leave Qt (its D-Bus
// connection) or the GL driver (its rasteriser) waiting for it for ever, so
// a window whose canvas is not on screen kStartLimitSeconds after
// InitInstance began says so and ends the program with status 1. Call
// before the application object exists, which starts the X connection's
// event reader. The window tests do not: their windows are not bound.
void WatchThreadStarts();
inline constexpr int kStartLimitSeconds = 60;

class CQuorvApp {
  public:
    CQuorvApp();
    ~CQuorvApp();

    // Start-up; false ends the program, which must then end without waiting
    // for Qt's thread pool (std::_Exit): a thread that could not be started
    // leaves the pool a task that never runs, and the application object's
    // destructor waits for it for ever.
    bool InitInstance(const CommandLineInfo& info);

    void OnAppAbout();
    void OnFileNew();
    // Handles the application's commands; false for any other id.
    bool OnCommand(int id);

    CMainFrame* MainFrame() const { return m_pMainWnd.get(); }
    CQuorvDoc* Document() const { return m_doc.get(); }
    const RecentFileList& RecentFiles() const { return m_recent; }
    QSettings* Settings() const { return m_settings.get(); }

  private:
    void SetRegistryKey(const QString& organization);
    void LoadStdProfileSettings(int maxRecent);
    bool ProcessShellCommand(const CommandLineInfo& info);
    // Loads `path` through the toolbar's loader; `fileBytes`, when given, is
    // the name as the bytes of the command line (a name need not be UTF-8).
    void OpenPointFile(const QString& path, const std::string& fileBytes = {});

    std::unique_ptr<QSettings> m_settings;
    RecentFileList m_recent{0};
    std::unique_ptr<CQuorvDoc> m_doc;
    std::unique_ptr<CMainFrame> m_pMainWnd;
};
