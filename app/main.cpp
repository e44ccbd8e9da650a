// SPDX-License-Identifier: MIT
// quorv: the editor's entry point. The command line is read before any
// display is needed, so help, version and usage errors work without one;
// then the window starts, with a point file loaded if one is named.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <QtGlobal>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/AddressSpaceReserve.h"
#include "app/AppIds.h"
#include "app/CQuorvApp.h"

namespace {

// Exit status of a command line that cannot be understood.
constexpr int kUsageError = 2;

void SetNames() {
    QCoreApplication::setApplicationName(QString::fromLatin1(kSettingsApplication));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(kVersion));
    QCoreApplication::setOrganizationName(QString::fromLatin1(kSettingsOrganization));
}

// Reads the command line with a display-free application object. Help and
// version print and exit 0 inside; a bad option prints the reason and the
// usage and gives kUsageError; otherwise the request.
std::optional<CommandLineInfo> ReadCommandLine(int argc, char** argv, int& status) {
    QCoreApplication core(argc, argv);
    SetNames();
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    if (!parser.parse(WithoutToolkitOptions(QCoreApplication::arguments()))) {
        std::fprintf(stderr, "quorv: %s\n\n%s", qPrintable(parser.errorText()),
                     qPrintable(parser.helpText()));
        status = kUsageError;
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    // Qt's own --help-all would list only what this display-free object
    // reads; the window's application object reads the toolkit's options.
    if (parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(qPrintable(parser.helpText() + ToolkitOptionsHelp()), stdout);
        std::exit(0);
    }
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    CommandLineInfo info = ParseCommandLine(parser);
    info.fileBytes = RawArgument(info.fileName, argc, argv);
    if (!info.ignored.isEmpty())
        std::fprintf(stderr, "quorv: opening %s and ignoring %s\n", qPrintable(info.fileName),
                     qPrintable(info.ignored.join(QStringLiteral(", "))));
    return info;
}

// While the application object connects to the display, Qt's messages are
// held back: when no platform plugin can start, Qt ends the process with a
// fatal message (an abort) after a screenful of text; this says instead in
// one line why the window cannot open, and exits with status 1. When the
// display opens, the held messages are passed on as they came.
class DisplayStartGuard {
  public:
    DisplayStartGuard() { s_previous = qInstallMessageHandler(&Hold); }
    ~DisplayStartGuard() {
        qInstallMessageHandler(s_previous);
        for (const Held& m : std::exchange(s_held, {}))
            s_previous(m.type, QMessageLogContext(), m.text);
    }
    DisplayStartGuard(const DisplayStartGuard&) = delete;
    DisplayStartGuard& operator=(const DisplayStartGuard&) = delete;

  private:
    struct Held {
        QtMsgType type;
        QString text;
    };

    static void Hold(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtFatalMsg) {
            s_held.push_back({type, text});
            return;
        }
        // The first thing Qt said is the cause ("could not connect to
        // display :1", "Could not find the Qt platform plugin ..."); the
        // fatal text only says that no plugin could start.
        const QString reason =
            s_held.empty() ? text.section(QLatin1Char('\n'), 0, 0) : s_held.front().text;
        std::fprintf(stderr, "quorv: cannot open the window: %s\n",
                     qPrintable(Explained(reason.trimmed())));
        std::fflush(stderr);
        // Nothing was built yet that needs tearing down.
        std::_Exit(1);
    }

    static QString Explained(QString reason) {
        if (reason.endsWith(QLatin1String(" in \"\"")))
            reason.chop(6);
        if (reason == QLatin1String("could not connect to display"))
            reason += QLatin1String(" (DISPLAY is not set)");
        return reason;
    }

    static inline QtMessageHandler s_previous = nullptr;
    static inline std::vector<Held> s_held;
};

} // namespace

int main(int argc, char** argv) {
    SetUpAddressSpace();
    // A save past the file size limit then fails with EFBIG and is reported
    // like any failed write, instead of ending the editor with the polygon.
    std::signal(SIGXFSZ, SIG_IGN);
    int status = 0;
    const std::optional<CommandLineInfo> info = ReadCommandLine(argc, argv, status);
    if (!info)
        return status;

    WatchThreadStarts();
    std::optional<DisplayStartGuard> guard(std::in_place);
    QApplication qapp(argc, argv);
    guard.reset();
    SetNames();
    auto app = std::make_unique<CQuorvApp>();
    if (!app->InitInstance(*info)) {
        // Without the destructors' waits (see InitInstance); nothing was
        // kept that needs them.
        std::fflush(nullptr);
        std::_Exit(1);
    }
    return QApplication::exec();
}
