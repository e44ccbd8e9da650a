// SPDX-License-Identifier: MIT
// Ownership, modality and stacking of the window's dialogs.
#include "platform/OwnedDialog.h"

#include <QWidget>

void MakeOwnedDialog(QWidget& dialog, QWidget& owner) {
    QWidget* top = owner.window();
    if (dialog.parentWidget() != top)
        dialog.setParent(top, dialog.windowFlags() | Qt::Dialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint,
                         top->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}
