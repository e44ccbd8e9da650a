// SPDX-License-Identifier: MIT
// The canvas commands: the view's own, the point files and the schemes.
#include "app/commands/CommandTable.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "app/commands/EditorSession.h"
#include "app/commands/SchemeCommands.h"
#include "io/PointFileCommands.h"
#include "refine/RefineStep.h"

namespace {

// The commands that are neither the view's own nor a scheme's.
constexpr std::array<CommandName, 11> kCommandNames = {{
    {ID_POINTS_SAVE, "ID_POINTS_SAVE"},
    {ID_POINTS_LOAD, "ID_POINTS_LOAD"},
    {ID_POINTS_CLEAR, "ID_POINTS_CLEAR"},
    {ID_TOGGLE_MARKERS, "ID_TOGGLE_MARKERS"},
    {ID_TOGGLE_RIGHT_MODE, "ID_TOGGLE_RIGHT_MODE"},
    {ID_POINTS_REMOVE_LAST, "ID_POINTS_REMOVE_LAST"},
    {ID_TOGGLE_GRID, "ID_TOGGLE_GRID"},
    {ID_TOGGLE_PREVIOUS, "ID_TOGGLE_PREVIOUS"},
    {ID_TOGGLE_LEFT_MODE, "ID_TOGGLE_LEFT_MODE"},
    {ID_EDIT_UNDO, "ID_EDIT_UNDO"},
    {ID_EDIT_REDO, "ID_EDIT_REDO"},
}};

const std::vector<CommandName>& CommandNames() {
    static const std::vector<CommandName> names = [] {
        std::vector<CommandName> v(kCommandNames.begin(), kCommandNames.end());
        for (const SchemeCommandRow& row : SchemeCommands()) {
            v.push_back({row.forwardId, row.forwardIdName});
            v.push_back({row.reverseId, row.reverseIdName});
        }
        std::sort(v.begin(), v.end(),
                  [](const CommandName& a, const CommandName& b) { return a.id < b.id; });
        return v;
    }();
    return names;
}

} // namespace

std::span<const CommandName> AllCommands() {
    return CommandNames();
}

std::optional<int> ParseCommand(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    const bool numeric = ec == std::errc{} && end == text.data() + text.size();
    for (const CommandName& c : CommandNames())
        if (numeric ? c.id == value : c.name == text)
            return c.id;
    return std::nullopt;
}

bool RunCommand(EditorSession& session, int id) {
    CQuorvView& view = session.view;
    switch (id) {
    case ID_POINTS_SAVE:
        OnPointsSave(view);
        return true;
    case ID_POINTS_LOAD:
        OnPointsLoad(view);
        return true;
    default:
        break;
    }
    bool reverse = false;
    if (const SchemeCommandRow* row = FindSchemeCommand(id, reverse)) {
        RunSchemeStep(view, session.Log(), row->scheme, reverse);
        return true;
    }
    return view.OnCommand(id);
}
