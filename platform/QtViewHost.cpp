// SPDX-License-Identifier: MIT
// Qt side of the view's window services.
#include "platform/QtViewHost.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>

#include "platform/MessageBoxes.h"
#include "platform/OwnedDialog.h"

namespace {

// Paths go to the core as the bytes the file system uses.
std::optional<std::string> ToPath(const QString& chosen) {
    if (chosen.isEmpty())
        return std::nullopt;
    return QFile::encodeName(chosen).toStdString();
}

} // namespace

void QtViewHost::RedrawWindow() {
    // repaint(), not update(): the picture is on screen before this returns.
    if (!m_canvas)
        return;
    m_canvas->repaint();
    // A window that composes OpenGL widgets turns a repaint() into a posted
    // update request when its last composition is less than one screen
    // refresh old, so a quick second edit would be painted later, by the
    // event loop. Delivering that request here paints and shows the frame
    // now; when repaint() painted already, nothing is posted.
    QCoreApplication::sendPostedEvents(m_canvas->window(), QEvent::UpdateRequest);
}

void QtViewHost::MessageBox(const std::string& text, MessageIcon icon) {
    ShowAppMessageBox(m_dialogOwner, QString::fromStdString(text),
                      icon == MessageIcon::Error ? QMessageBox::Critical
                                                 : QMessageBox::Information);
}

void QtViewHost::SetDocumentTitle(const std::string& title) {
    if (m_titleSink)
        m_titleSink(title);
}

std::optional<std::string> QtViewHost::AskOpenFileName() {
    if (m_presetOpen) {
        std::optional<std::string> path = std::move(m_presetOpen);
        m_presetOpen.reset();
        return path;
    }
    // Any name is accepted, an existing file or not: the loader says what
    // it could not read.
    QFileDialog dialog(&m_dialogOwner, QStringLiteral("Open"));
    // The toolkit's own dialog: a desktop's native one would not take the
    // owner's on-top flag.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    MakeOwnedDialog(dialog, m_dialogOwner);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return ToPath(dialog.selectedFiles().constFirst());
}

std::optional<std::string> QtViewHost::AskSaveFileName() {
    // The dialog suggests the point-file extension; a typed name is saved as
    // it is typed (no suffix is added). It asks before it accepts an
    // existing file.
    QFileDialog dialog(&m_dialogOwner, QStringLiteral("Save As"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    MakeOwnedDialog(dialog, m_dialogOwner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QString::fromLatin1(kPointFileFilter), QStringLiteral("All Files (*)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return ToPath(dialog.selectedFiles().constFirst());
}
