// SPDX-License-Identifier: MIT
// The command table, the toggles and the two edits.
#include <set>

#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "support/SamePolygon.h"
#include "support/ViewFixture.h"

using CommandsTest = ViewFixture;

// Every row of the table must parse back to its id both from its name and from the id written in
// decimal. The set drops duplicates, so equal sizes at the end prove that no two rows share an id.
TEST(CommandTable, NamesAndValuesRoundTrip) {
    std::set<int> ids;
    for (const CommandName& c : AllCommands()) {
        ids.insert(c.id);
        EXPECT_EQ(ParseCommand(c.name), c.id);
        EXPECT_EQ(ParseCommand(std::to_string(c.id)), c.id);
    }
    EXPECT_EQ(ids.size(), AllCommands().size());
    EXPECT_EQ(ParseCommand("ID_TOGGLE_GRID"), 32782);
    EXPECT_EQ(ParseCommand("32796"), ID_TOGGLE_LEFT_MODE);
    // A well-formed name or number is not enough: it must belong to the table. 32782x fails
    // although 32782 is a valid id, so the whole text has to be used up, and the lower-case name
    // fails because case counts.
    for (const char* bad : {"", "ID_APP_ABOUT", "57664", "32782x", "id_toggle_grid", "32777"})
        EXPECT_FALSE(ParseCommand(bad)) << bad;
}

TEST_F(CommandsTest, UnknownIdIsNotHandled) {
    EXPECT_FALSE(Command(57664));
    EXPECT_EQ(host.repaints, 0);
}

// Each flag must start as true, since the first command has to leave it false and the second true
// again. The pointer to member lets one loop check all three flags.
TEST_F(CommandsTest, DisplayTogglesInvertAndRepaint) {
    const struct {
        int id;
        bool ViewState::*flag;
    } toggles[] = {{ID_TOGGLE_MARKERS, &ViewState::m_bShowMarkers},
                   {ID_TOGGLE_GRID, &ViewState::m_bShowGrid},
                   {ID_TOGGLE_PREVIOUS, &ViewState::m_bShowPrevious}};
    SetPoints({Pt(1, 2, true)});
    for (const auto& t : toggles) {
        const int before = host.repaints;
        ASSERT_TRUE(Command(t.id));
        EXPECT_FALSE(view.State().*t.flag);
        EXPECT_TRUE(Command(t.id));
        EXPECT_TRUE(view.State().*t.flag);
        EXPECT_EQ(host.repaints, before + 2);
    }
    // Display toggles show no message box and leave the polygon alone, the point's static flag
    // included.
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(SamePolygon(Points(), std::vector{Pt(1, 2, true)}));
}

TEST_F(CommandsTest, ModeTogglesInformWithoutRepaint) {
    // Two rounds give four messages and bring both modes back to where they started. The right
    // mode is switched first in each round, which fixes the order of the expected list.
    for (int i = 0; i < 2; ++i) {
        Command(ID_TOGGLE_RIGHT_MODE);
        Command(ID_TOGGLE_LEFT_MODE);
    }
    const std::vector<ShownMessage> expected = {
        {"RIGHT mouse button is configured for points DELETING now", MessageIcon::Information},
        {"LEFT mouse button is configured for MAKING points STATIC now", MessageIcon::Information},
        {"RIGHT mouse button is configured for points ADDING now", MessageIcon::Information},
        {"LEFT mouse button is configured for points MOVING now", MessageIcon::Information},
    };
    EXPECT_EQ(host.messages, expected);
    EXPECT_EQ(host.repaints, 0);
    EXPECT_TRUE(view.State().m_bRightAdds && view.State().m_bLeftMoves);
}

TEST_F(CommandsTest, RemoveLastRepaintsEvenWhenEmpty) {
    // The last point equals the first, so the polygon starts closed and the first removal opens
    // it. Three removals empty it; the fourth finds nothing to remove but still repaints, hence 4
    // repaints.
    SetPoints({Pt(0, 0), Pt(50, 0), Pt(0, 0)});
    SetPrevious({Pt(7, 7)});
    Command(ID_POINTS_REMOVE_LAST);
    EXPECT_EQ(view.Model().m_nPoints, 2);
    EXPECT_FALSE(view.IsClosed());
    EXPECT_TRUE(SamePolygon(Previous(), std::vector{Pt(7, 7)}));
    Command(ID_POINTS_REMOVE_LAST);
    Command(ID_POINTS_REMOVE_LAST);
    Command(ID_POINTS_REMOVE_LAST);
    EXPECT_EQ(view.Model().m_nPoints, 0);
    EXPECT_EQ(host.repaints, 4);
}

TEST_F(CommandsTest, ClearEmptiesBothPolygonsAndKeepsModesAndLog) {
    log.AddToLog("entry");
    SetPoints({Pt(1, 1), Pt(2, 2)});
    SetPrevious({Pt(3, 3)});
    view.State().m_bRightAdds = false;
    Command(ID_POINTS_CLEAR);
    EXPECT_EQ(view.Model().m_nPoints, 0);
    EXPECT_EQ(view.Model().m_nPrevPoints, 0);
    EXPECT_EQ(host.titles, (std::vector<std::string>{"Untitled"}));
    EXPECT_EQ(host.repaints, 1);
    EXPECT_FALSE(view.State().m_bRightAdds);
    EXPECT_EQ(log.m_strLog, "entry\r\n");

    // The same click is sent in both modes, so only the mode can explain why the first leaves the
    // polygon empty and the second adds (5, 5).
    view.OnRButtonUp(0, {5, 5}); // still deleting: nothing on an empty polygon
    EXPECT_EQ(view.Model().m_nPoints, 0);
    view.State().m_bRightAdds = true;
    view.OnRButtonUp(0, {5, 5});
    EXPECT_TRUE(SamePolygon(Points(), std::vector{Pt(5, 5)}));
}
