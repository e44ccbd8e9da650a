// SPDX-License-Identifier: MIT
// The save and load commands on a view: files, messages, title, repaints
// and the current directory.
#include <sys/stat.h>

#include <random>

#include "IoFixture.h"

namespace {

using Messages = std::vector<ShownMessage>;

// The one message for both files of a save: the points file under the chosen path, the drawing
// under that path with ".ps" added.
std::string SavedMessage(const std::string& path) {
    return "saved successfully (2 files):\nquorv(local) file: " + path +
           "\npostscript file: " + path + ".ps";
}

using PointFileCommands = IoFixture;

TEST_F(PointFileCommands, SaveWritesBothFilesTitlesAndReports) {
    SetPoints({{100.7, 50.2, false}, {300, 80.9, true}, {200, 250, false}});
    // Taken with fractions and static flags, to show that writing whole numbers to the file leaves
    // the polygon in the view as it was.
    const auto before = Points();
    const std::string path = Path("curve.txt");
    host.answers = {path};

    OnPointsSave(view);

    // Fractions are cut, not rounded: 100.7 becomes 100 and 80.9 becomes 80.
    EXPECT_EQ(ReadBytes(path), kSignature + "\r\n100:50\r\n300:80\r\n200:250");
    // In the drawing y runs the other way, mirrored within the polygon's own range of 50 to 250:
    // 50 becomes 250, 80 becomes 220 and 250 becomes 50. A single point keeps its y, as the tests
    // below expect.
    EXPECT_EQ(ReadBytes(path + ".ps"), "newpath\r\n100 250 moveto\r\n300 220 lineto\r\n"
                                       "200 50 lineto\r\nclosepath\r\nstroke\r\nshowpage");
    EXPECT_EQ(host.dialogs, std::vector<std::string>{"save"});
    // The title takes the file name alone, while the message shows the full path.
    EXPECT_EQ(host.titles, std::vector<std::string>{"curve.txt"});
    EXPECT_EQ(host.messages, (Messages{{SavedMessage(path), MessageIcon::Information}}));
    EXPECT_EQ(host.repaints, 0);
    EXPECT_TRUE(SamePolygon(Points(), before));
    EXPECT_EQ(CurrentDir(), dir);
    EXPECT_EQ(Listing(), (std::set<std::string>{"curve.txt", "curve.txt.ps"}));
}

TEST_F(PointFileCommands, SaveOfAnEmptyPolygonAsksNothing) {
    // No answer is prepared, because the check for points has to come before the dialog.
    OnPointsSave(view);
    EXPECT_EQ(host.messages, (Messages{{"no points to add", MessageIcon::Error}}));
    EXPECT_TRUE(host.dialogs.empty());
    EXPECT_TRUE(Listing().empty());
}

TEST_F(PointFileCommands, CancelledSaveWritesNothing) {
    SetPoints({{1, 2, false}});
    // An empty optional is how the host reports a cancelled dialog.
    host.answers = {std::nullopt};
    OnPointsSave(view);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.titles.empty());
    EXPECT_TRUE(Listing().empty());
    // Cancelling does not undo the dialog's change of folder; the command must do so on this path
    // too.
    EXPECT_EQ(CurrentDir(), dir);
}

TEST_F(PointFileCommands, SaveReplacesExistingFilesKeepingModeAndLinks) {
    const std::string real = Path("real");
    // Longer than the new content, so an overwrite that did not cut the file would leave a tail
    // behind.
    WriteBytes(real, "old point file, longer than the new one ......................");
    WriteBytes(Path("curve.ps"), "old drawing");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    // The relative target is resolved from the link's own folder, so it still works while the
    // dialog has the process elsewhere.
    ASSERT_EQ(::symlink("real", Path("curve").c_str()), 0);
    SetPoints({{5, 6, false}});
    host.answers = {Path("curve")};

    OnPointsSave(view);

    EXPECT_EQ(ReadBytes(real), kSignature + "\r\n5:6");
    // The drawing is named after the chosen path, the link, and not after its target; the listing
    // below has no "real.ps".
    EXPECT_EQ(ReadBytes(Path("curve.ps")),
              "newpath\r\n5 6 moveto\r\nclosepath\r\nstroke\r\nshowpage");
    struct stat st {};
    // lstat looks at the link, while the stat below it looks at the file whose mode must survive.
    ASSERT_EQ(::lstat(Path("curve").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(host.messages, (Messages{{SavedMessage(Path("curve")), MessageIcon::Information}}));
    EXPECT_EQ(Listing(), (std::set<std::string>{"real", "curve", "curve.ps"}));
}

TEST_F(PointFileCommands, SaveUnderANameNearTheLengthLimit) {
    // 250 characters: the ".ps" name still fits in 255, a longer temporary name would not.
    const std::string name(250, 'n');
    SetPoints({{1, 2, false}});
    // With ".ps" the longer name has 253 characters. The listing afterwards also shows that no
    // temporary file stayed behind.
    host.answers = {Path(name)};
    OnPointsSave(view);
    EXPECT_EQ(host.messages, (Messages{{SavedMessage(Path(name)), MessageIcon::Information}}));
    EXPECT_EQ(Listing(), (std::set<std::string>{name, name + ".ps"}));
}

TEST_F(PointFileCommands, SaveAndLoadBackGivesTruncatedNonStaticPoints) {
    const std::vector<CurvePoint> pts = {{10.75, -3.5, true}, {0.5, 99.99, false}, {-7.9, 4, true}};
    SetPoints(pts);
    // A mark in the previous points, which the load must leave alone.
    view.Model().m_prevPoints[0] = {42, 43, true};
    view.Model().m_nPrevPoints = 1;
    host.answers = {Path("a.pts"), Path("a.pts")};
    OnPointsSave(view);
    // Replaces the saved polygon, so the points checked below can only have come from the file.
    // The save's message and title are dropped for the same reason.
    SetPoints({{1, 1, true}});
    host.messages.clear();
    host.titles.clear();

    OnPointsLoad(view);

    // Truncation goes towards zero on both sides: -3.5 gives -3, -7.9 gives -7 and 0.5 gives 0.
    EXPECT_TRUE(SamePolygon(Points(), {{10, -3, false}, {0, 99, false}, {-7, 4, false}}));
    EXPECT_EQ(view.Model().m_nPrevPoints, 1);
    EXPECT_EQ(view.Model().m_prevPoints[0], (CurvePoint{42, 43, true}));
    EXPECT_EQ(host.titles, std::vector<std::string>{"a.pts"});
    EXPECT_EQ(host.messages, (Messages{{"loaded successfully", MessageIcon::Information}}));
    // The count was not reset after the save, so this also shows that the save asked for none.
    EXPECT_EQ(host.repaints, 1);
    EXPECT_EQ(CurrentDir(), dir);
}

TEST_F(PointFileCommands, LoadOfEmptyPointListsGivesAnEmptyPolygon) {
    // No line at all, one empty line, and an empty line before a point. In the last, the empty
    // line ends the list and "1:2" is never read.
    for (const std::string& text : {kSignature, kSignature + "\r\n", kSignature + "\n\n1:2"}) {
        SetPoints({{1, 1, false}, {2, 2, false}});
        WriteBytes(Path("e"), text);
        host.answers = {Path("e")};
        host.messages.clear();
        host.titles.clear();
        OnPointsLoad(view);
        EXPECT_EQ(view.Model().m_nPoints, 0) << text;
        EXPECT_EQ(host.titles, std::vector<std::string>{"e"});
        EXPECT_EQ(host.messages, (Messages{{"loaded successfully", MessageIcon::Information}}));
    }
}

TEST_F(PointFileCommands, CancelledLoadClearsStaticFlagsAndRepaints) {
    SetPoints({{1, 1, true}, {2, 2, true}});
    host.answers = {std::nullopt};
    OnPointsLoad(view);
    // The flags go even though no file was chosen, which is why a repaint is due.
    EXPECT_TRUE(SamePolygon(Points(), {{1, 1, false}, {2, 2, false}}));
    EXPECT_EQ(host.repaints, 1);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.titles.empty());
    EXPECT_EQ(CurrentDir(), dir);
}

// Files of many read chunks, with lines for the general reader among the
// plain ones: what ends the points, or fails them, may lie in any chunk, and
// the load gives what parsing the same bytes at once gives.
TEST_F(PointFileCommands, LargeFilesLoadAsTheirLinesRead) {
    constexpr int kLines = 200'000; // about 1.8 MB
    // Builds a file in which line specialAt, counted from 0, is replaced by the given text; -1
    // matches no line. An empty special puts two line ends together, so with 3,000 exactly the
    // first 3,000 points remain.
    const auto make = [](int specialAt, const std::string& special, bool bareLf) {
        std::string text = kSignature;
        std::mt19937 rng(static_cast<unsigned>(specialAt) + 11);
        const char* odd[] = {" -5 : 7xyz", "abc:12", "1:2:3", "+12:-0", "99999999999:-99999999999"};
        for (int i = 0; i < kLines; ++i) {
            text += bareLf && i % 3 == 0 ? "\n" : "\r\n";
            if (i == specialAt)
                text += special;
            else if (i % 997 == 0)
                text += odd[i / 997 % 5];
            else
                text += std::to_string(static_cast<int>(rng() % 4000) - 1000) + ":" +
                        std::to_string(rng() % 100000);
        }
        return text;
    };
    const struct {
        const char* name;
        std::string text;
        ParseStatus status;
    } cases[] = {
        {"every line a point", make(-1, "", false), ParseStatus::Done},
        {"bare line feeds too", make(-1, "", true), ParseStatus::Done},
        {"an empty line in the first chunk", make(3'000, "", false), ParseStatus::Done},
        {"an empty line near the end", make(kLines - 10, "", true), ParseStatus::Done},
        {"a line of CR CR LF is no empty line", make(kLines / 2, "\r", true), ParseStatus::NoCoord},
        {"no ':' in the middle", make(kLines / 2 + 1, "12 34", false), ParseStatus::NoCoord},
        {"no ':' on the last line", make(kLines - 1, "56", true), ParseStatus::NoCoord},
        {"ends in a line feed", make(-1, "", false) + "\r\n", ParseStatus::Done},
    };
    const std::vector<CurvePoint> before = {{1, 2, true}, {3, 4, false}};
    // Reused by all cases. A parse overwrites it from the front, so only the first plain.count
    // entries belong to the current case.
    std::vector<CurvePoint> expected(kMaxPoints);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedPoints plain = ParsePointFile(c.text, expected.data(), kMaxPoints);
        // Checks the reference parse against the table first, since the load is then compared with
        // that parse.
        ASSERT_EQ(plain.status, c.status);
        SetPoints(before);
        host.messages.clear();
        WriteBytes(Path("big.pts"), c.text);
        host.answers = {Path("big.pts")};

        OnPointsLoad(view);

        if (c.status == ParseStatus::NoCoord) {
            EXPECT_EQ(host.messages,
                      (Messages{{"wrong file format - no coord", MessageIcon::Error}}));
            // The lines before the bad one were valid points, yet none of them may show.
            EXPECT_TRUE(SamePolygon(Points(), WithoutStatic(before)));
            continue;
        }
        EXPECT_EQ(host.messages, (Messages{{"loaded successfully", MessageIcon::Information}}));
        EXPECT_TRUE(SamePolygon(Points(), {expected.begin(), expected.begin() + plain.count}));
    }
}

TEST_F(PointFileCommands, CommandIdsReachTheHandlers) {
    SetPoints({{3, 4, true}});
    // A path for the save, then a cancel for the load.
    host.answers = {Path("c"), std::nullopt};
    EXPECT_TRUE(RunCommand(session, 32773));
    EXPECT_EQ(ReadBytes(Path("c")), kSignature + "\r\n3:4");
    EXPECT_TRUE(RunCommand(session, 32774));
    EXPECT_EQ(host.dialogs, (std::vector<std::string>{"save", "open"}));
    // The cancelled load leaves only this trace in the polygon, which shows that the second id
    // reached the load handler.
    EXPECT_FALSE(view.Model().m_points[0].bStatic);
}

} // namespace
