// SPDX-License-Identifier: MIT
// The rows of the command table, in toolbar order, then the commands of the
// Edit menu, the comb and the zoom.
#include "app/commands/CommandTable.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "app/commands/EditorSession.h"
#include "io/PointFileCommands.h"
#include "refine/FamilyStep.h"
#include "refine/RefineStep.h"
#include "refine/SchemeTable.h"
#include "render/Preview.h"
#include "render/ViewMapping.h"

namespace {

// Keeps the commands as one constant array, each row joining an id and name to a handler, menu
// texts, keys and toolbar image, and answers lookups over it. ToolbarCommands returns the leading
// rows that have an image, so the array's order matters and is checked when the code is built.
// CommandNames derives a list of the runnable rows, sorted by id, which AllCommands and
// ParseCommand use. RunCommand finds a row and calls its handler with the session, through which
// the handler reaches the view, the side views and the log.
template <int Scheme, bool Reverse> void Step(EditorSession& s) {
    RunSchemeStep(s.view, s.Log(), Scheme, Reverse);
}

// Rows are aggregates: the checked state is written as a flag and its test.
constexpr CommandRow Row(int id, std::string_view idName, void (*run)(EditorSession&),
                         CommandMenu menu, const char* objectName, const char* menuText,
                         const char* name, const char* description, const char* key1,
                         const char* key2, int image, int group,
                         bool (*checked)(const EditorSession&) = nullptr) {
    // The values are given by position, so they must follow the order of CommandRow's fields. The
    // separator flag starts false, and the last value is worked out from the test pointer, so a
    // row cannot claim a checked state without a test to read it.
    return CommandRow{
        id,          idName,       run,   menu,  objectName, menuText, name,
        description, {key1, key2}, image, group, false,      checked,  checked != nullptr};
}

// The same row with a separator before its menu entry.
constexpr CommandRow Break(CommandRow row) {
    // The row came in by value, so this changes a copy, which then becomes the array's element
    // while the table is still being built as a constant.
    row.menuBreak = true;
    return row;
}

// Digits and letters for the schemes (Alt reverses a step, as Alt+Backspace
// undoes one), the usual keys for saving, loading and deleting, and the
// first letter of what a toggle shows or switches. Plain keys are safe: the
// log pane is read-only, so no key typed there is text.
constexpr std::array kRows = {
    Row(ID_ABOUT_ROW, "ID_APP_ABOUT", nullptr, CommandMenu::Help, "helpAbout", nullptr, "About",
        "Shows the program's version and copyright", "Shift+F1", nullptr, 0, 0),
    Row(
        ID_TOGGLE_PREVIOUS, "ID_TOGGLE_PREVIOUS",
        [](EditorSession& s) { s.view.OnTogglePrevious(); }, CommandMenu::View,
        "ID_TOGGLE_PREVIOUS", "Pre&vious Polygon", "Previous polygon",
        "Shows or hides the polygon before the last step, in grey", "P", nullptr, 1, 1,
        [](const EditorSession& s) { return s.view.State().m_bShowPrevious; }),
    Row(
        ID_TOGGLE_MARKERS, "ID_TOGGLE_MARKERS", [](EditorSession& s) { s.view.OnToggleMarkers(); },
        CommandMenu::View, "ID_TOGGLE_MARKERS", "Point &Markers", "Point markers",
        "Shows or hides the markers drawn at the points", "M", nullptr, 2, 1,
        [](const EditorSession& s) { return s.view.State().m_bShowMarkers; }),
    Row(
        ID_TOGGLE_GRID, "ID_TOGGLE_GRID", [](EditorSession& s) { s.view.OnToggleGrid(); },
        CommandMenu::View, "ID_TOGGLE_GRID", "&Grid", "Grid", "Shows or hides the grid", "G",
        nullptr, 3, 1, [](const EditorSession& s) { return s.view.State().m_bShowGrid; }),
    Row(ID_SCHEME_SP3, "ID_SCHEME_SP3", Step<SCHEME_SP3, false>, CommandMenu::Curve,
        "ID_SCHEME_SP3", "sp&3", "sp3", "Refines the polygon one step by corner cutting (sp3)", "3",
        nullptr, 4, 2),
    Row(ID_SCHEME_SP3_REVERSE, "ID_SCHEME_SP3_REVERSE", Step<SCHEME_SP3, true>, CommandMenu::Curve,
        "ID_SCHEME_SP3_REVERSE", "sp3 &Reverse", "sp3 reverse",
        "Coarsens the polygon one sp3 step back", "Alt+3", nullptr, 5, 2),
    Row(ID_SCHEME_SP4, "ID_SCHEME_SP4", Step<SCHEME_SP4, false>, CommandMenu::Curve,
        "ID_SCHEME_SP4", "sp&4", "sp4", "Refines the polygon one step as a cubic B-spline (sp4)",
        "4", nullptr, 6, 3),
    Row(ID_SCHEME_SP4_REVERSE, "ID_SCHEME_SP4_REVERSE", Step<SCHEME_SP4, true>, CommandMenu::Curve,
        "ID_SCHEME_SP4_REVERSE", "sp4 R&everse", "sp4 reverse",
        "Coarsens the polygon one sp4 step back", "Alt+4", nullptr, 7, 3),
    Row(ID_SCHEME_BUTTERFLY, "ID_SCHEME_BUTTERFLY", Step<SCHEME_BUTTERFLY, false>,
        CommandMenu::Curve, "ID_SCHEME_BUTTERFLY", "&Butterfly", "Butterfly",
        "Refines the closed polygon one step with the four-point Butterfly scheme", "B", nullptr, 8,
        4),
    Row(ID_SCHEME_BUTTERFLY_REVERSE, "ID_SCHEME_BUTTERFLY_REVERSE", Step<SCHEME_BUTTERFLY, true>,
        CommandMenu::Curve, "ID_SCHEME_BUTTERFLY_REVERSE", "Butterfly Re&verse",
        "Butterfly reverse", "Coarsens the polygon one Butterfly step back", "Alt+B", nullptr, 9,
        4),
    Break(Row(
        ID_POINTS_SAVE, "ID_POINTS_SAVE", [](EditorSession& s) { OnPointsSave(s.view); },
        CommandMenu::Curve, "ID_POINTS_SAVE", "&Save Points...", "Save points",
        "Saves the points to a file, with a PostScript drawing beside it", "Ctrl+S", nullptr, 10,
        5)),
    Row(
        ID_POINTS_LOAD, "ID_POINTS_LOAD", [](EditorSession& s) { OnPointsLoad(s.view); },
        CommandMenu::Curve, "ID_POINTS_LOAD", "&Load Points...", "Load points",
        "Loads points from a file", "Ctrl+O", nullptr, 11, 5),
    Break(Row(
        ID_POINTS_CLEAR, "ID_POINTS_CLEAR", [](EditorSession& s) { s.view.OnPointsClear(); },
        CommandMenu::Curve, "ID_POINTS_CLEAR", "&Clear", "Clear",
        "Removes every point and the previous polygon", "Ctrl+Del", nullptr, 12, 6)),
    Break(Row(
        ID_TOGGLE_RIGHT_MODE, "ID_TOGGLE_RIGHT_MODE",
        [](EditorSession& s) { s.view.OnToggleRightMode(); }, CommandMenu::Curve,
        "ID_TOGGLE_RIGHT_MODE", "Right Click &Deletes", "Add or delete mode",
        "Switches the right click between adding points and deleting them", "D", nullptr, 13, 7,
        [](const EditorSession& s) { return !s.view.State().m_bRightAdds; })),
    Row(
        ID_POINTS_REMOVE_LAST, "ID_POINTS_REMOVE_LAST",
        [](EditorSession& s) { s.view.OnPointsRemoveLast(); }, CommandMenu::Curve,
        "ID_POINTS_REMOVE_LAST", "Re&move Last Point", "Remove last point",
        "Removes the last point of the polygon", "Backspace", "Del", 14, 8),
    Row(
        ID_TOGGLE_LEFT_MODE, "ID_TOGGLE_LEFT_MODE",
        [](EditorSession& s) { s.view.OnToggleLeftMode(); }, CommandMenu::Curve,
        "ID_TOGGLE_LEFT_MODE", "Left Click Marks S&tatic", "Move or static mode",
        "Switches the left button between moving points and marking them static", "S", nullptr, 15,
        9, [](const EditorSession& s) { return !s.view.State().m_bLeftMoves; }),

    // The Edit menu's entries name the step they take back or do again.
    Row(
        ID_EDIT_UNDO, "ID_EDIT_UNDO", [](EditorSession& s) { s.view.OnEditUndo(); },
        CommandMenu::Edit, "editUndo", "&Undo", "Undo", "Undo", "Ctrl+Z", "Alt+Backspace", -1, 10),
    Row(
        ID_EDIT_REDO, "ID_EDIT_REDO", [](EditorSession& s) { s.view.OnEditRedo(); },
        CommandMenu::Edit, "editRedo", "&Redo", "Redo", "Redo", "Ctrl+Shift+Z", "Ctrl+Y", -1, 10),

    // The scheme families, at the end of Curve: the member chosen in the
    // dialog is the one the family preview shows.
    Break(Row(
        ID_SCHEME_FAMILY, "ID_SCHEME_FAMILY",
        [](EditorSession& s) {
            // The session may have no chooser set; the command then does nothing, though
            // RunCommand still returns true.
            if (s.chooseFamily)
                s.chooseFamily(s);
        },
        CommandMenu::Curve, "schemeFamily", "Scheme &Family...", "Scheme family",
        "Chooses a scheme family and its parameter for the family step and its preview", nullptr,
        nullptr, -1, 13)),
    Row(
        ID_SCHEME_FAMILY_STEP, "ID_SCHEME_FAMILY_STEP",
        [](EditorSession& s) {
            // The family and its parameters are read from the side views when the command runs, so
            // the row itself holds no choice and the step follows the latest one.
            RefineMember(s.view, s.Log(), s.sides.m_previewFamily, s.sides.m_previewParameters);
        },
        CommandMenu::Curve, "schemeFamilyStep", "Famil&y Step", "Family step",
        "Refines the polygon one step with the chosen member of a scheme family", "F", nullptr, -1,
        13),
    Row(
        ID_SCHEME_FAMILY_REVERSE, "ID_SCHEME_FAMILY_REVERSE",
        [](EditorSession& s) {
            // Reads the same two fields as the forward step. If another member was chosen after
            // refining, the reverse is tried with that new member, not with the one that made the
            // polygon.
            UnrefineMember(s.view, s.Log(), s.sides.m_previewFamily, s.sides.m_previewParameters);
        },
        CommandMenu::Curve, "schemeFamilyReverse", "Family Ste&p Reverse", "Family step reverse",
        "Coarsens the polygon one step of the chosen family member back, where it has a reverse",
        "Shift+F", nullptr, -1, 13),

    // The comb, in View > Preview.
    Break(Row(
        ID_PREVIEW_COMB, "ID_PREVIEW_COMB",
        [](EditorSession& s) { SetComb(s.view, s.sides, !s.sides.m_bShowComb); },
        CommandMenu::Preview, "previewComb", "&Curvature Comb", "Curvature comb",
        "Shows or hides the curvature comb", nullptr, nullptr, -1, 11,
        [](const EditorSession& s) { return s.sides.m_bShowComb; })),
    Row(
        ID_COMB_FIT, "ID_COMB_FIT", [](EditorSession& s) { OnCombFit(s.view, s.sides); },
        CommandMenu::Preview, "previewCombFit", "&Fit Comb", "Fit comb",
        "Fits the comb's scale: the longest tooth 40 pixels", "Ctrl+Shift+F", nullptr, -1, 11),
    Row(
        ID_COMB_LONGER, "ID_COMB_LONGER", [](EditorSession& s) { OnCombLonger(s.view, s.sides); },
        CommandMenu::Preview, "previewCombLonger", "&Longer Teeth", "Longer teeth",
        "Doubles the comb's scale", "Ctrl+Shift+Up", nullptr, -1, 11),
    Row(
        ID_COMB_SHORTER, "ID_COMB_SHORTER",
        [](EditorSession& s) { OnCombShorter(s.view, s.sides); }, CommandMenu::Preview,
        "previewCombShorter", "&Shorter Teeth", "Shorter teeth", "Halves the comb's scale",
        "Ctrl+Shift+Down", nullptr, -1, 11),
    Row(
        ID_COMB_DENSER, "ID_COMB_DENSER", [](EditorSession& s) { OnCombDenser(s.view, s.sides); },
        CommandMenu::Preview, "previewCombDenser", "&Denser Teeth", "Denser teeth",
        "Draws the comb's teeth twice as dense", "Ctrl+Shift+Right", nullptr, -1, 11),
    Row(
        ID_COMB_SPARSER, "ID_COMB_SPARSER",
        [](EditorSession& s) { OnCombSparser(s.view, s.sides); }, CommandMenu::Preview,
        "previewCombSparser", "Spa&rser Teeth", "Sparser teeth",
        "Draws the comb's teeth half as dense", "Ctrl+Shift+Left", nullptr, -1, 11),

    // The zoom, at the end of View.
    Break(Row(
        ID_ZOOM_IN, "ID_ZOOM_IN", [](EditorSession& s) { s.view.ZoomIn(); }, CommandMenu::Zoom,
        "zoomIn", "Zoom &In", "Zoom in", "Doubles the zoom about the canvas's centre", "Ctrl++",
        "Ctrl+=", -1, 12)),
    Row(
        ID_ZOOM_OUT, "ID_ZOOM_OUT", [](EditorSession& s) { s.view.ZoomOut(); }, CommandMenu::Zoom,
        "zoomOut", "Zoom &Out", "Zoom out", "Halves the zoom about the canvas's centre", "Ctrl+-",
        nullptr, -1, 12),
    Row(
        ID_ZOOM_ACTUAL_SIZE, "ID_ZOOM_ACTUAL_SIZE",
        [](EditorSession& s) { s.view.ZoomActualSize(); }, CommandMenu::Zoom, "zoomActualSize",
        "&Actual Size", "Actual size", "Returns to 100 % with no pan", "Ctrl+0", nullptr, -1, 12),
    Row(
        ID_ZOOM_TO_FIT, "ID_ZOOM_TO_FIT", [](EditorSession& s) { ZoomToFit(s.view, s.sides); },
        CommandMenu::Zoom, "zoomToFit", "Zoom to &Fit", "Zoom to fit",
        "Shows the polygon, the preview and the comb whole", "Ctrl+9", nullptr, -1, 12),
};

// Counts the rows up to the first with a negative image. Image 0 counts as an image: About has 0
// and the next fifteen rows have 1 to 15, then Undo has -1, so the count stops at 16.
constexpr std::size_t ToolbarRows() {
    std::size_t n = 0;
    // The size is tested first, so that a table whose rows all had images would not be read past
    // its end.
    while (n < kRows.size() && kRows[n].image >= 0)
        ++n;
    return n;
}
// The toolbar's rows come first, and no other row has an image.
static_assert([] {
    // A row with an image placed after Undo would be left out of the toolbar without notice, since
    // the count stops at the first row without one; here it stops the build instead.
    for (std::size_t i = ToolbarRows(); i < kRows.size(); ++i)
        if (kRows[i].image >= 0)
            return false;
    // The sixteen are About and the fifteen rows with images 1 to 15. Adding or removing a toolbar
    // row means changing this number too.
    return ToolbarRows() == 16;
}());

const std::vector<CommandName>& CommandNames() {
    // Built on the first call and not changed afterwards, so the reference returned here, and the
    // span AllCommands makes of it, stay valid between calls.
    static const std::vector<CommandName> names = [] {
        std::vector<CommandName> v;
        // About is the one row with a null handler and is left out, so ParseCommand finds neither
        // its name nor 57664, while FindCommand still returns its row.
        for (const CommandRow& row : kRows)
            if (row.run != nullptr)
                v.push_back({row.id, row.idName});
        // The table is in toolbar and menu order, not in order of ids: ID_POINTS_SAVE, 32773, is
        // the eleventh row but comes first here, and ID_EDIT_REDO, 57644, comes last.
        std::sort(v.begin(), v.end(),
                  [](const CommandName& a, const CommandName& b) { return a.id < b.id; });
        return v;
    }();
    return names;
}

} // namespace

std::span<const CommandRow> CommandTable() {
    // The array has static storage, so callers may keep the span, and pointers to its rows, for
    // the whole run.
    return kRows;
}

std::span<const CommandRow> ToolbarCommands() {
    // With the table as it stands this is rows 0 to 15, About to the left button's mode. The span
    // views the same rows as CommandTable, not copies.
    return std::span<const CommandRow>(kRows).first(ToolbarRows());
}

// Searches the whole table, including rows outside the toolbar and the one without a handler, so a
// row found here is not necessarily one that RunCommand can run. The pointer is into the static
// table and is not the caller's to free.
const CommandRow* FindCommand(int id) noexcept {
    for (const CommandRow& row : kRows)
        if (row.id == id)
            return &row;
    return nullptr;
}

std::span<const CommandName> AllCommands() {
    return CommandNames();
}

// Accepts a command's decimal id or its exact name, case included: "32788" and "ID_SCHEME_SP3"
// both give 32788. A number that is no runnable command's id gives nothing, as does an empty text.
std::optional<int> ParseCommand(std::string_view text) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits of one int, with at most a leading minus. "32788x" stops at
    // the x and is compared as a name, which matches nothing; a number too large for an int goes
    // the same way.
    const bool numeric = ec == std::errc{} && end == text.data() + text.size();
    for (const CommandName& c : CommandNames())
        if (numeric ? c.id == value : c.name == text)
            return c.id;
    return std::nullopt;
}

// True means that the handler was called, not that it changed something. An unknown id, or About
// with its null handler, gives false and leaves the session untouched, so the caller has to deal
// with About itself.
bool RunCommand(EditorSession& session, int id) {
    const CommandRow* row = FindCommand(id);
    if (row == nullptr || row->run == nullptr)
        return false;
    row->run(session);
    return true;
}
