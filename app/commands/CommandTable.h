// SPDX-License-Identifier: MIT
// The command table: one row for every command a user can give the canvas,
// with everything about it. The toolbar, the menus, the keys, the shortcuts
// list, the screen reader's names and quorv-script all read these rows, and
// RunCommand runs them, so that a command is one row here and its handler.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "app/commands/CommandIds.h"

class EditorSession;

// The menu a command's entry is in.
enum class CommandMenu {
    Help,    // the window's Help > About entry carries its keys
    Edit,    // undo and redo, whose text names the step
    View,    // the display toggles
    Curve,   // refinement, the point commands and the mouse modes
    Preview, // View > Preview: the curvature comb
    Zoom,    // View: the zoom
};

struct CommandRow {
    int id;
    std::string_view idName; // its identifier, as scripts write it ("ID_SCHEME_SP3")
    // Runs it on a session; null for the window's own (About).
    void (*run)(EditorSession& session);
    CommandMenu menu;
    const char* objectName;  // its menu entry's object name
    const char* menuText;    // the menu entry ("&Save Points...")
    const char* name;        // the accessible name of its button or entry ("Save points")
    const char* description; // what it does, for the screen reader and the shortcuts list
    const char* keys[2];     // portable key texts ("Ctrl+S"); null when unused
    int image;               // its image of the toolbar strip; -1: not on the toolbar
    int group;               // the toolbar puts a separator between two groups
    bool menuBreak;          // its menu puts a separator before it
    // Whether its entry is ticked now; null for an entry that is not
    // checkable.
    bool (*checked)(const EditorSession& session);
    bool checkable;
};

// Every row: the toolbar's commands first, in toolbar order, then the rest.
std::span<const CommandRow> CommandTable();
// The toolbar's rows.
std::span<const CommandRow> ToolbarCommands();
// The row of `id`; null when there is none.
const CommandRow* FindCommand(int id) noexcept;

struct CommandName {
    int id;
    std::string_view name;
};

// Every command a session runs, by id and by identifier name, in id order.
std::span<const CommandName> AllCommands();

// Looks a command up by identifier name ("ID_SCHEME_SP3") or decimal value
// ("32788"); nothing when neither names a command a session runs.
std::optional<int> ParseCommand(std::string_view text);

// Runs the command `id` on the session; false when no row runs it.
bool RunCommand(EditorSession& session, int id);
