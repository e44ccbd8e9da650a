// SPDX-License-Identifier: MIT
// quorv: the editor's entry point. The command line is read before any
// display is needed, so help, version and usage errors work without one;
// then the window starts, with a point file loaded if one is named.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>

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
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();
    CommandLineInfo info = ParseCommandLine(parser);
    info.fileBytes = RawArgument(info.fileName, argc, argv);
    if (!info.ignored.isEmpty())
        std::fprintf(stderr, "quorv: opening %s and ignoring %s\n", qPrintable(info.fileName),
                     qPrintable(info.ignored.join(QStringLiteral(", "))));
    return info;
}

} // namespace

int main(int argc, char** argv) {
    // A save past the file size limit then fails with EFBIG and is reported
    // like any failed write, instead of ending the editor with the polygon.
    std::signal(SIGXFSZ, SIG_IGN);
    int status = 0;
    const std::optional<CommandLineInfo> info = ReadCommandLine(argc, argv, status);
    if (!info)
        return status;

    QApplication qapp(argc, argv);
    SetNames();
    auto app = std::make_unique<CQuorvApp>();
    if (!app->InitInstance(*info))
        return 1;
    return QApplication::exec();
}
