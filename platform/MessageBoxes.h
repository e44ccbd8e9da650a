// The application's message box: modal, captioned with the application's
// name, one OK button and the given icon.
#pragma once

#include <QMessageBox>
#include <QString>

inline constexpr const char* kAppName = "quorv";

void ShowAppMessageBox(QWidget* parent, const QString& text, QMessageBox::Icon icon);
