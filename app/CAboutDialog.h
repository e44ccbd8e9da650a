// SPDX-License-Identifier: MIT
// The about box: the icon, the version line, a short text and OK.
#pragma once

#include <QDialog>

class CAboutDialog : public QDialog {
  public:
    // Owned by `owner` (see MakeOwnedDialog).
    explicit CAboutDialog(QWidget& owner);
};
