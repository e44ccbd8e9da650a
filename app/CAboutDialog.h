// The about box: the icon, the version line, a short text and OK.
#pragma once

#include <QDialog>

class CAboutDialog : public QDialog {
  public:
    explicit CAboutDialog(QWidget* parent = nullptr);
};
