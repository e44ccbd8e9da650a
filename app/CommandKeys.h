// SPDX-License-Identifier: MIT
// The toolbar's commands as the keyboard and assistive technology reach
// them: each one's menu entry, keys, and the name and description a screen
// reader announces for its button. The menus, the toolbar's accessible
// names and the keyboard-shortcut list are all made from this one table.
#pragma once

#include <QKeySequence>
#include <QList>
#include <span>

// Where a command's menu entry goes.
enum class CommandMenu {
    Help,  // the existing Help > About entry carries the keys
    View,  // the display toggles
    Curve, // refinement, the point commands and the mouse modes
};

struct CommandKeys {
    int id;
    CommandMenu menu;
    const char* menuText;    // the menu entry ("&Save Points..."); unused for Help
    const char* name;        // the button's accessible name ("Save points")
    const char* description; // what pressing it does, for the screen reader
    const char* keys[2];     // portable key texts ("Ctrl+S"); null when unused
    bool checkable;          // a toggle whose check mark follows the view
};

// Every toolbar command, in toolbar order.
std::span<const CommandKeys> ToolbarCommandKeys();

// The entry for a command id; null when it is not a toolbar command.
const CommandKeys* FindCommandKeys(int id);

// The key sequences of an entry, in the order written.
QList<QKeySequence> KeySequences(const CommandKeys& entry);
