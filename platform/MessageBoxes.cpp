// SPDX-License-Identifier: MIT
// Every box the system shows goes through here, so caption, modality,
// ownership and buttons are the same everywhere.
#include "platform/MessageBoxes.h"

#include "platform/OwnedDialog.h"

void ShowAppMessageBox(QWidget& owner, const QString& text, QMessageBox::Icon icon) {
    QMessageBox box(icon, QString::fromLatin1(kAppName), text, QMessageBox::Ok, &owner);
    MakeOwnedDialog(box, owner);
    box.exec();
}

void ShowStartupMessageBox(const QString& text, QMessageBox::Icon icon) {
    QMessageBox box(icon, QString::fromLatin1(kAppName), text, QMessageBox::Ok);
    box.exec();
}
