// SPDX-License-Identifier: MIT
// Every box and dialog of the window is owned by the main window: a
// transient of it, modal, and kept on top when the main window is. A window
// manager may stack a transient of a topmost window below it (only its own
// layer is raised), and a modal box hidden there leaves a main window that
// refuses to close; with the owner's on-top flag the box is in the owner's
// layer and, shown later, above it.
#pragma once

class QWidget;

// Call before the dialog is shown; `dialog` is a top-level QDialog.
void MakeOwnedDialog(QWidget& dialog, QWidget& owner);
