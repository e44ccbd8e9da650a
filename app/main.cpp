// quorv: the editor's entry point. --help and --version answer without a
// display; otherwise the window starts, with a point file loaded if one is
// named.
#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <csignal>
#include <cstring>
#include <memory>

#include "app/AppIds.h"
#include "app/CQuorvApp.h"

namespace {

void SetNames() {
    QCoreApplication::setApplicationName(QString::fromLatin1(kSettingsApplication));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.5"));
    QCoreApplication::setOrganizationName(QString::fromLatin1(kSettingsOrganization));
}

// Whether the arguments ask only for help or version text: then no window
// (and no display) is needed.
bool WantsTextOnly(int argc, char** argv) {
    static const char* const kTextOptions[] = {"-h", "--help", "--help-all",
                                               "-?", "-v",     "--version"};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0)
            return false;
        for (const char* option : kTextOptions)
            if (std::strcmp(argv[i], option) == 0)
                return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // A save past the file size limit then fails with EFBIG and is reported
    // like any failed write, instead of ending the editor with the polygon.
    std::signal(SIGXFSZ, SIG_IGN);
    if (WantsTextOnly(argc, argv)) {
        // process() prints the text and exits.
        QCoreApplication core(argc, argv);
        SetNames();
        QCommandLineParser parser;
        DescribeCommandLine(parser);
        parser.process(core);
        return 0;
    }

    QApplication qapp(argc, argv);
    SetNames();
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    parser.process(qapp);
    CommandLineInfo info = ParseCommandLine(parser);
    info.fileBytes = RawArgument(info.fileName, argc, argv);
    auto app = std::make_unique<CQuorvApp>();
    if (!app->InitInstance(info))
        return 1;
    return QApplication::exec();
}
