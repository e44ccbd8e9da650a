// SPDX-License-Identifier: MIT
// The canvas commands by id: their identifier names, as scripts write them,
// and the one dispatch from id to handler that the toolbar, the menus, the
// keys and the script runner all send through.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "editor/Commands.h"

class EditorSession;

struct CommandName {
    int id;
    std::string_view name;
};

// Every canvas command, by id and by identifier name, in id order.
std::span<const CommandName> AllCommands();

// Looks a command up by identifier name ("ID_SCHEME_SP3") or decimal value
// ("32788"); nothing when neither names a canvas command.
std::optional<int> ParseCommand(std::string_view text);

// Runs the canvas command `id` on the session; false when it is none.
bool RunCommand(EditorSession& session, int id);
