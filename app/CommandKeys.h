// SPDX-License-Identifier: MIT
// The command table's keys as Qt reads them, and the names the window's
// code and tests use for the toolbar's rows.
#pragma once

#include <QKeySequence>
#include <QList>

#include "app/commands/CommandTable.h"

using CommandKeys = CommandRow;

// Every toolbar command, in toolbar order.
inline std::span<const CommandRow> ToolbarCommandKeys() {
    return ToolbarCommands();
}
// The row of a command id; null when there is none.
inline const CommandRow* FindCommandKeys(int id) {
    return FindCommand(id);
}

// The key sequences of a row, in the order written.
QList<QKeySequence> KeySequences(const CommandRow& row);
