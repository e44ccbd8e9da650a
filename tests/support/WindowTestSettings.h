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
