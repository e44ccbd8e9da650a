// SPDX-License-Identifier: MIT
// quorv(1) against the program: its OPTIONS are those --help prints, and its
// KEYS are the shortcuts the main window takes.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <set>
#include <string>

#include "app/CMainFrame.h"
#include "app/CQuorvApp.h"
#include "app/ShortcutList.h"
#include "support/ManPage.h"
#include "support/WindowTestSettings.h"

namespace {

// The set hands its names over sorted, so the two lists in a failure message run in the same order
// and can be compared by eye.
QString Listed(const std::set<std::string>& names) {
    QStringList list;
    for (const std::string& n : names)
        list << QString::fromStdString(n);
    return list.join(QStringLiteral(" "));
}

} // namespace

class ManPageTest : public QObject {
    Q_OBJECT

  private slots:
    void optionsAreThoseOfHelp() {
        QProcess quorv;
        quorv.start(QStringLiteral(QUORV_BIN), {QStringLiteral("--help")});
        // Also false when the program could not be started, so the exit code below is read only
        // after a run that ended.
        QVERIFY(quorv.waitForFinished(30000));
        QCOMPARE(quorv.exitCode(), 0);
        // "  -h, --help     Displays ...": the names before the two spaces.
        std::set<std::string> help;
        // Set once and not cleared again: whatever precedes the heading is ignored, and every
        // later line is a candidate.
        bool inOptions = false;
        for (const QString& line :
             QString::fromLocal8Bit(quorv.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            if (line == QLatin1String("Options:")) {
                inOptions = true;
                continue;
            }
            // Drops blank lines and the wrapped continuation lines of a description, which are
            // indented further.
            if (!inOptions || !line.startsWith(QLatin1String("  -")))
                continue;
            // Trimming comes first, as the leading two spaces would otherwise make field 0 empty.
            // The example above gives "-h, --help", then "-h" and "--help".
            const QString names = line.trimmed().section(QStringLiteral("  "), 0, 0);
            for (const QString& name : names.split(QStringLiteral(", ")))
                help.insert(name.toStdString());
        }
        // Two empty sets would compare equal below.
        QVERIFY(!help.empty());
        const std::set<std::string> page = manpage::Tags(manpage::ReadFile(QUORV_MAN), "OPTIONS");
        QVERIFY2(
            page == help,
            qPrintable(QStringLiteral("quorv.1: %1\n--help: %2").arg(Listed(page), Listed(help))));
    }

    // Every variable the window's code reads is in ENVIRONMENT.
    void variablesAreThoseRead() {
        const std::set<std::string> read = manpage::VariablesRead(
            {QUORV_SOURCE_DIR "/app", QUORV_SOURCE_DIR "/platform", QUORV_SOURCE_DIR "/render",
             QUORV_SOURCE_DIR "/editor", QUORV_SOURCE_DIR "/refine", QUORV_SOURCE_DIR "/io"});
        // With nothing read, the loop below would pass without a check.
        QVERIFY(!read.empty());
        const std::set<std::string> page =
            manpage::Tags(manpage::ReadFile(QUORV_MAN), "ENVIRONMENT");
        // Checked one way only: the page may list further variables.
        for (const std::string& name : read)
            QVERIFY2(page.count(name), (name + " is read but not in ENVIRONMENT").c_str());
    }

    void keysAreTheWindowsShortcuts() {
        auto app = std::make_unique<CQuorvApp>();
        // A failure returns here, before the main window is dereferenced.
        QVERIFY(app->InitInstance({}));
        // The keys as Help > Keyboard Shortcuts lists them.
        std::set<std::string> window;
        // A row may hold several shortcuts, and each is entered by itself.
        for (const ShortcutRow& row : WindowShortcuts(*app->MainFrame()))
            for (const QString& keys : row.keys)
                window.insert(keys.toStdString());
        QVERIFY(!window.empty());
        const std::set<std::string> page = manpage::Tags(manpage::ReadFile(QUORV_MAN), "KEYS");
        QVERIFY2(page == window,
                 qPrintable(
                     QStringLiteral("quorv.1: %1\nwindow: %2").arg(Listed(page), Listed(window))));
    }
};

// Creates the QApplication that the main window's widgets need.
QTEST_MAIN(ManPageTest)
#include "ManPageTest.moc"
