// SPDX-License-Identifier: MIT
// The keys of the toolbar's commands. Plain keys are safe here: the log pane
// is read-only, so no key a user types there is text.
#include "app/CommandKeys.h"

#include <array>

#include "app/AppIds.h"
#include "editor/Commands.h"

namespace {

// In toolbar order. Digits and letters for the schemes (Alt reverses a step,
// as Alt+Backspace undoes one), the usual keys for saving, loading and
// deleting, and the first letter of what a toggle shows or switches.
constexpr std::array kCommandKeys = {
    CommandKeys{ID_APP_ABOUT,
                CommandMenu::Help,
                nullptr,
                "About",
                "Shows the program's version and copyright",
                {"Shift+F1", nullptr},
                false},
    CommandKeys{ID_TOGGLE_PREVIOUS,
                CommandMenu::View,
                "Pre&vious Polygon",
                "Previous polygon",
                "Shows or hides the polygon before the last step, in grey",
                {"P", nullptr},
                true},
    CommandKeys{ID_TOGGLE_MARKERS,
                CommandMenu::View,
                "Point &Markers",
                "Point markers",
                "Shows or hides the markers drawn at the points",
                {"M", nullptr},
                true},
    CommandKeys{ID_TOGGLE_GRID,
                CommandMenu::View,
                "&Grid",
                "Grid",
                "Shows or hides the grid",
                {"G", nullptr},
                true},
    CommandKeys{ID_SCHEME_SP3,
                CommandMenu::Curve,
                "sp&3",
                "sp3",
                "Refines the polygon one step by corner cutting (sp3)",
                {"3", nullptr},
                false},
    CommandKeys{ID_SCHEME_SP3_REVERSE,
                CommandMenu::Curve,
                "sp3 &Reverse",
                "sp3 reverse",
                "Coarsens the polygon one sp3 step back",
                {"Alt+3", nullptr},
                false},
    CommandKeys{ID_SCHEME_SP4,
                CommandMenu::Curve,
                "sp&4",
                "sp4",
                "Refines the polygon one step as a cubic B-spline (sp4)",
                {"4", nullptr},
                false},
    CommandKeys{ID_SCHEME_SP4_REVERSE,
                CommandMenu::Curve,
                "sp4 R&everse",
                "sp4 reverse",
                "Coarsens the polygon one sp4 step back",
                {"Alt+4", nullptr},
                false},
    CommandKeys{ID_SCHEME_BUTTERFLY,
                CommandMenu::Curve,
                "&Butterfly",
                "Butterfly",
                "Refines the closed polygon one step with the four-point Butterfly scheme",
                {"B", nullptr},
                false},
    CommandKeys{ID_SCHEME_BUTTERFLY_REVERSE,
                CommandMenu::Curve,
                "Butterfly Re&verse",
                "Butterfly reverse",
                "Coarsens the polygon one Butterfly step back",
                {"Alt+B", nullptr},
                false},
    CommandKeys{ID_POINTS_SAVE,
                CommandMenu::Curve,
                "&Save Points...",
                "Save points",
                "Saves the points to a file, with a PostScript drawing beside it",
                {"Ctrl+S", nullptr},
                false},
    CommandKeys{ID_POINTS_LOAD,
                CommandMenu::Curve,
                "&Load Points...",
                "Load points",
                "Loads points from a file",
                {"Ctrl+O", nullptr},
                false},
    CommandKeys{ID_POINTS_CLEAR,
                CommandMenu::Curve,
                "&Clear",
                "Clear",
                "Removes every point and the previous polygon",
                {"Ctrl+Del", nullptr},
                false},
    CommandKeys{ID_TOGGLE_RIGHT_MODE,
                CommandMenu::Curve,
                "Right Click &Deletes",
                "Add or delete mode",
                "Switches the right click between adding points and deleting them",
                {"D", nullptr},
                true},
    CommandKeys{ID_POINTS_REMOVE_LAST,
                CommandMenu::Curve,
                "Re&move Last Point",
                "Remove last point",
                "Removes the last point of the polygon",
                {"Backspace", "Del"},
                false},
    CommandKeys{ID_TOGGLE_LEFT_MODE,
                CommandMenu::Curve,
                "Left Click Marks S&tatic",
                "Move or static mode",
                "Switches the left button between moving points and marking them static",
                {"S", nullptr},
                true},
};

} // namespace

// The result is a view of the table, not a copy: the array is constexpr at namespace scope, so the
// span and every pointer into it stay valid for the whole run and need no owner. Its length comes
// from the array, whose size is deduced from the initializers, so a new entry is picked up here
// without a count to adjust.
std::span<const CommandKeys> ToolbarCommandKeys() {
    return kCommandKeys;
}

// A linear search, which is enough for a table this small. The first match wins, so ids must stay
// unique: a second entry with the same id would still appear in ToolbarCommandKeys() but could
// never be found here. The pointer leads into the static table; callers may keep it and must not
// delete it.
const CommandKeys* FindCommandKeys(int id) {
    // The loop variable has to be a reference. With a copy, the address returned below would be
    // that of a local that is gone once the function returns.
    for (const CommandKeys& entry : kCommandKeys)
        if (entry.id == id)
            return &entry;
    // Reached for ids that have no row in the table, such as ID_EDIT_UNDO, so a caller passing an
    // arbitrary command id has to test the result before using it.
    return nullptr;
}

// Parses the entry's key texts into a new list on each call. ID_POINTS_REMOVE_LAST gives two
// sequences, Backspace and then Del, while ID_POINTS_SAVE gives one, Ctrl+S. The order matters
// when the list goes to QAction::setShortcuts, which takes the first sequence as the primary one,
// the one a menu shows.
QList<QKeySequence> KeySequences(const CommandKeys& entry) {
    QList<QKeySequence> list;
    // A null slot is skipped and does not end the loop, so a key in the second slot counts even if
    // the first is null. Without the test, a null would become an empty string and add an empty
    // sequence to the list. PortableText makes the parse independent of the user's language:
    // "Ctrl" and "Del" are read the same under any translation.
    for (const char* keys : entry.keys)
        if (keys)
            list << QKeySequence::fromString(QString::fromLatin1(keys), QKeySequence::PortableText);
    return list;
}
