// SPDX-License-Identifier: MIT
// Help > Keyboard Shortcuts: every key the window binds, as the window's
// actions are when the dialog opens, and the mouse rules below them.
#pragma once

#include <QDialog>

class QTableWidget;

class CShortcutsDialog : public QDialog {
  public:
    // `window` is the owner and the source of the keys.
    explicit CShortcutsDialog(QWidget& window);

    QTableWidget* Table() const { return m_table; }

  private:
    QTableWidget* m_table = nullptr;
};
