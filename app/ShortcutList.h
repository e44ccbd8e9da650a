// SPDX-License-Identifier: MIT
// The window's keyboard shortcuts as a user reads them, taken from the
// window's own actions, so that every key any part of the window binds is
// listed, and nothing it does not bind.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class QAction;
class QKeySequence;
class QWidget;

struct ShortcutRow {
    QStringList keys; // "Ctrl+S", spelled as the keys' caps are ("Delete", not "Del")
    QString command;  // what the keys do ("Save Points")
};

// An action's text for the list: the dynamic property "shortcutText" when
// set (for actions outside the menus, or whose text changes), else its
// menu text without the mnemonic and a trailing "...".
inline constexpr const char* kShortcutTextProperty = "shortcutText";
QString ShortcutCommandText(const QAction& action);

// One key sequence in the list's spelling.
QString ShortcutKeyText(const QKeySequence& keys);

// Every action of the window with keys: the menus' entries as the menus
// show them, then the rest in the window's own order.
std::vector<ShortcutRow> WindowShortcuts(const QWidget& window);

// The mouse's part, beside the keys.
QStringList MouseRules();
