// SPDX-License-Identifier: MIT
// For window tests: settings of their own, and file dialogs answered
// whatever has the focus.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <dirent.h>

#include <chrono>
#include <thread>
#endif

// Qt starts its threads detached, so QThread::wait() returns while the
// thread is still ending, and main() can return with a few of them half
// gone. The sanitizer builds' leak checker stops every thread at exit and
// itself crashes on one that is ending ("Tracer caught signal 11"), now and
// then, under load. Made first and so destroyed last, after main() and the
// other globals of the test, this waits until the process's thread count
// has held still for 100 ms (2 s at most) before the check runs.
class ThreadsEndedAtExit {
  public:
    ~ThreadsEndedAtExit() {
#if defined(__SANITIZE_ADDRESS__)
        using namespace std::chrono_literals;
        const auto end = std::chrono::steady_clock::now() + 2s;
        int last = Count();
        int still = 0;
        while (still < 5 && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(20ms);
            const int now = Count();
            still = now == last ? still + 1 : 0;
            last = now;
        }
#endif
    }

  private:
#if defined(__SANITIZE_ADDRESS__)
    // Entries of /proc/self/task, "." and ".." included; -1 unreadable.
    static int Count() {
        DIR* tasks = ::opendir("/proc/self/task");
        if (tasks == nullptr)
            return -1;
        int n = 0;
        while (::readdir(tasks) != nullptr)
            ++n;
        ::closedir(tasks);
        return n;
    }
#endif
};

inline const ThreadsEndedAtExit g_threadsEndedAtExit;

// An empty settings folder for the whole test process, made before main()
// and so before the application object: Qt fixes the settings path the
// first time anything reads settings (the toolkit itself may, while the
// application object starts), so a folder set later in the test would leave
// the user's own settings in force. Every settings file Qt and the editor
// read or write (XDG_CONFIG_HOME) is then in this folder, removed at exit.
class OwnSettingsFolder {
  public:
    OwnSettingsFolder() {
        if (!m_dir.isValid()) {
            std::fputs("cannot make a settings folder for the test\n", stderr);
            std::exit(1);
        }
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path()));
    }
    QString Path() const { return m_dir.path(); }

  private:
    QTemporaryDir m_dir;
};

inline const OwnSettingsFolder g_ownSettingsFolder;

// Puts `file` into a file dialog's name field. QFileDialog::selectFile()
// leaves the field as it is while the field has the focus (as it has once
// the dialog is active), and the dialog then takes its folder for the
// answer.
inline void TypeFileName(QFileDialog& dialog, const QString& file) {
    dialog.selectFile(file);
    if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(file);
}
