// SPDX-License-Identifier: MIT
// The application's message box: modal, owned by the main window, captioned
// with the application's name, one OK button and the given icon.
#pragma once

#include <QMessageBox>
#include <QString>

inline constexpr const char* kAppName = "quorv";

void ShowAppMessageBox(QWidget& owner, const QString& text, QMessageBox::Icon icon);

// The box of a start-up that failed before the main window was made: no
// window exists that it could hide behind or be owned by.
void ShowStartupMessageBox(const QString& text, QMessageBox::Icon icon);
