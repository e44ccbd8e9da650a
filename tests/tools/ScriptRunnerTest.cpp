// SPDX-License-Identifier: MIT
// The script interpreter of quorv-script: line syntax, errors, the host's
// printing and answering, and the output formats.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/commands/EditorSession.h"
#include "tools/SceneRenderer.h"
#include "tools/ScriptRunner.h"

namespace {

// Feeds script text to a ScriptRunner inside the test process and compares its status, output and
// error text exactly, so a change of wording or number format in the runner shows up here. Tests
// of whole scripts mostly go through RunScript, which hands back the three results. The others
// keep a runner of their own, pass it lines through Run or RunLine and then look at its view,
// session, log or host. FakeRenderer takes the place of real drawing, so that render lines can be
// checked by what they ask for.
struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// Each call builds a new runner, so points, canvas size and waiting answers never carry over from
// one script to the next. The streams are declared before the runner and so outlive it. Without a
// renderer a script still runs, but a render line in it fails.
RunResult RunScript(const std::string& script, SceneRenderer* renderer = nullptr) {
    std::ostringstream out, err;
    auto runner = std::make_unique<ScriptRunner>(out, err, renderer);
    std::istringstream in(script);
    const int status = runner->Run(in);
    return {status, out.str(), err.str()};
}

// Records what it was asked to draw and succeeds.
class FakeRenderer : public SceneRenderer {
  public:
    // The count starts at -1, which no drawing can record, so a renderer that was never called
    // differs from one that drew an empty polygon.
    int width = 0, height = 0, points = -1;
    std::string path;
    // The point count is read from the session during the call, so it is the polygon as it stood
    // at that render line. A later call overwrites all four fields. The default Outcome counts as
    // success.
    Outcome RenderPng(EditorSession& session, int w, int h, const std::string& p) override {
        width = w;
        height = h;
        points = session.view.Model().m_nPoints;
        path = p;
        return {};
    }
};

} // namespace

TEST(ScriptRunner, BadLineStopsAfterTheLinesBeforeIt) {
    // `line` is the whole script line and `error` the text that follows the program name and line
    // number. Keywords and identifiers must match in case. A number too large, such as
    // 99999999999, gets the same message as text that is no number, and zoom refuses 1e3 for its
    // form although 1000 lies within its range.
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"frobnicate 1 2", "unknown line: 'frobnicate'"},
        {"RCLICK 1 2", "unknown line: 'RCLICK'"},
        {"size 10", "size: expected W H"},
        {"size 10 x", "size: not a whole number: 'x'"},
        {"size -1 5", "size: width and height must not be negative"},
        {"rclick 1 2 3", "rclick: expected X Y"},
        {"lmove 1.5 2", "lmove: not a whole number: '1.5'"},
        {"lpress 99999999999 0", "lpress: not a whole number: '99999999999'"},
        {"lrelease 0x10 0", "lrelease: not a whole number: '0x10'"},
        {"command", "command: expected one command identifier or value"},
        {"command ID_APP_ABOUT", "command: unknown command 'ID_APP_ABOUT'"},
        {"command 57664", "command: unknown command '57664'"},
        {"command id_toggle_grid", "command: unknown command 'id_toggle_grid'"},
        {"answer", "answer: expected a path or cancel"},
        {"answer \t ", "answer: expected a path or cancel"},
        {"points all", "points: expected no arguments"},
        {"render", "render: expected one output file"},
        {"preview", "preview: expected none, sp3, sp4 or butterfly, and optionally the levels"},
        {"preview sp4 2 3",
         "preview: expected none, sp3, sp4 or butterfly, and optionally the levels"},
        {"preview sp5", "preview: unknown scheme 'sp5'"},
        {"preview SP4", "preview: unknown scheme 'SP4'"},
        {"preview sp4 0", "preview: levels must be a whole number from 1 to 8: '0'"},
        {"preview sp4 9", "preview: levels must be a whole number from 1 to 8: '9'"},
        {"preview none x", "preview: levels must be a whole number from 1 to 8: 'x'"},
        {"comb", "comb: expected on, off, fit, longer, shorter, denser or sparser"},
        {"comb yes", "comb: expected on, off, fit, longer, shorter, denser or sparser"},
        {"comb longer 2", "comb: expected on, off, fit, longer, shorter, denser or sparser"},
        {"preview-points 1", "preview-points: expected no arguments"},
        {"export", "export: expected FILE [SCALE]"},
        {"export a.png 2 3", "export: expected FILE [SCALE]"},
        {"export a.pdf 2", "export: a scale is given for a .png file only"},
        {"export a.png 3", "export: the scale must be 1, 2 or 4: '3'"},
        {"export a.png 2x", "export: the scale must be 1, 2 or 4: '2x'"},
        {"export a.txt",
         "export: cannot export: a.txt: unknown file type; the name must end in .pdf, .svg, "
         ".png or .csv"},
        {"export /nonexistent-folder/a.csv",
         "export: cannot write file: /nonexistent-folder/a.csv: No such file or directory"},
        {"zoom", "zoom: expected Z X Y, fit or 1"},
        {"zoom 2", "zoom: expected Z X Y, fit or 1"},
        {"zoom fit 1", "zoom: expected Z X Y, fit or 1"},
        {"zoom 2 1 x", "zoom: not a number: 'x'"},
        {"zoom 2 nan 0", "zoom: not a number: 'nan'"},
        {"zoom 1e3 0 0", "zoom: not a number: '1e3'"},
        {"zoom 8192 0 0", "zoom: Z must be from 0.0625 to 4096: '8192'"},
        {"zoom 0.05 0 0", "zoom: Z must be from 0.0625 to 4096: '0.05'"},
        {"pan 1", "pan: expected DX DY"},
        {"pan 1.5 2", "pan: not a whole number: '1.5'"},
    };
    for (const auto& c : cases) {
        const RunResult r =
            RunScript(std::string("rclick 5 5\npoints\n") + c.line + "\nrclick 9 9\npoints\n");
        EXPECT_EQ(r.status, kScriptError) << c.line;
        // What was printed before the error stays in the output; an error does not take back
        // earlier lines.
        EXPECT_EQ(r.out, "points 1\n5 5 0\n") << c.line;
        EXPECT_EQ(r.err, std::string("quorv-script: line 3: ") + c.error + "\n") << c.line;
    }
}

TEST(ScriptRunner, SkipsBlankAndCommentLinesAndAcceptsAnySpacing) {
    // Mixes empty and blank lines, indented comments, tabs, runs of spaces and both line endings.
    // The sign in +7 is accepted and printed as plain 7.
    const RunResult r = RunScript("\n   \n# rclick 1 1\n  \t# also\r\n\trclick\t+7   -3 \r\n"
                                  "command  32782\r\ncommand ID_TOGGLE_GRID\npoints\n"
                                  "repaints\n# bad line in a comment: frobnicate\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Apart from the two lines that print, three lines take effect here: the rclick and the two
    // commands, one given by value and one by identifier.
    EXPECT_EQ(r.out, "points 1\n7 -3 0\nrepaints: 3\n");
    // A line number counts the skipped lines too.
    EXPECT_EQ(RunScript("\n# one\n\nbad\n").err, "quorv-script: line 4: unknown line: 'bad'\n");
}

// Once the output fails, the run stops: what the script asked to see would
// be lost, and the lines after it would run unseen.
TEST(ScriptRunner, StopsWhenTheOutputFails) {
    std::ostringstream err;
    std::ostream out(nullptr); // every write fails
    auto runner = std::make_unique<ScriptRunner>(out, err, nullptr);
    // The first rclick runs, points then fails to write, and the second rclick must not run. The
    // model therefore ends with one point, not two.
    std::istringstream in("rclick 1 1\npoints\nrclick 9 9\n");
    EXPECT_EQ(runner->Run(in), kOutputError);
    EXPECT_EQ(runner->View().Model().m_nPoints, 1);
    // The runner reports the failed output by its status alone and writes no message of its own.
    EXPECT_EQ(err.str(), "");
}

TEST(ScriptRunner, PrintsPolygonsWithFullPrecision) {
    std::ostringstream out, err;
    auto runner = std::make_unique<ScriptRunner>(out, err, nullptr);
    CQuorvView& v = runner->View();
    // The records go straight into the model because mouse lines take whole numbers and could not
    // produce 0.1 or 1e21. The counts have to be set by hand as well, since they tell how many
    // records of each array are in use.
    v.Model().m_points[0] = {0.1, -2.5e-300, true};
    v.Model().m_points[1] = {1e21, 3, false};
    v.Model().m_nPoints = 2;
    v.Model().m_prevPoints[0] = {1.0 / 3.0, 0, false};
    v.Model().m_nPrevPoints = 1;
    ASSERT_TRUE(runner->RunLine("points").ok);
    ASSERT_TRUE(runner->RunLine("previous").ok);
    // Numbers carry up to 17 significant digits, enough to tell any two doubles apart, without
    // trailing zeros: 0.1 gives 0.10000000000000001, but 3 stays 3. The last column is the static
    // flag as 1 or 0.
    EXPECT_EQ(out.str(), "points 2\n0.10000000000000001 -2.5e-300 1\n1e+21 3 0\n"
                         "previous 1\n0.33333333333333331 0 0\n");
}

TEST(ScriptRunner, LogAndMessagesAreEscapedOnOneLine) {
    // The backslash is escaped too. Otherwise a backslash followed by the letter n would print the
    // same as a real line break.
    for (const auto& [text, escaped] :
         {std::pair{"plain", "plain"}, std::pair{"a\\b", "a\\\\b"},
          std::pair{"--->sp3\r\n\tn = 6", "--->sp3\\r\\n\\tn = 6"}, std::pair{"\\n", "\\\\n"}})
        EXPECT_EQ(EscapeText(text), escaped) << text;

    std::ostringstream out, err;
    auto runner = std::make_unique<ScriptRunner>(out, err, nullptr);
    runner->Log().AddToLog("first\tentry");
    runner->Log().AddToLog("second");
    runner->Host().MessageBox("two\nlines", MessageIcon::Information);
    runner->Host().MessageBox("bad \\ news", MessageIcon::Error);
    ASSERT_TRUE(runner->RunLine("log").ok);
    // Messages are printed at the moment of the call, so they precede the log line although the
    // log entries were added first. The log holds the newest entry first and ends each one with a
    // carriage return and line feed.
    EXPECT_EQ(out.str(), "message info: two\\nlines\nmessage error: bad \\\\ news\n"
                         "log: second\\r\\nfirst\\tentry\\r\\n\n");
}

// status prints what the window's message pane would show after the last
// line, edits without a paint included.
TEST(ScriptRunner, StatusPrintsTheMessagePane) {
    // The fifth click, one pixel from the first in x and y, closes the polygon. On a closed
    // polygon each sp4 level turns n records into 2n - 1, so 5 become 9 and then 17. With the last
    // point removed, the open polygon of 4 grows by 2n - 3 per level, to 5 and then 7.
    const RunResult r = RunScript("status\n"
                                  "rclick 60 60\nrclick 260 60\nrclick 260 180\nrclick 60 180\n"
                                  "rclick 61 61\n"
                                  "preview sp4 2\nstatus\n"
                                  "command ID_POINTS_REMOVE_LAST\nstatus\n"
                                  "preview butterfly\nstatus\n"
                                  "preview none\nstatus\n"
                                  "status now\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "status: Ready\n"
                     "status: Preview: sp4, 2 levels, 17 points\n"
                     "status: Preview: sp4, 2 levels, 7 points\n"
                     "status: Preview: Butterfly needs a closed polygon\n"
                     "status: Ready\n");
    // The argument after status is refused on the fifteenth line, which also gives the run its
    // status of 2.
    EXPECT_EQ(r.err, "quorv-script: line 15: status: expected no arguments\n");
}

TEST(ScriptRunner, DialogsTakeTheOldestAnswerAndCancelWithoutOne) {
    std::ostringstream out, err;
    auto runner = std::make_unique<ScriptRunner>(out, err, nullptr);
    // The path is the rest of the line: inner blanks stay, the blanks around
    // it go, and only a lone "cancel" cancels.
    for (const char* line : {"answer /tmp/a.txt", "answer cancel", "answer  my  curve.txt \r",
                             "answer cancel.txt", "answer\tcancel later"})
        ASSERT_TRUE(runner->RunLine(line).ok) << line;
    // Save and open dialogs draw on one queue in the order of the answer lines, whatever their
    // kind. A cancel uses up its place in the queue, so the third request gets the third answer.
    ScriptHost& host = runner->Host();
    EXPECT_EQ(host.AskSaveFileName(), std::optional<std::string>("/tmp/a.txt"));
    EXPECT_EQ(host.AskOpenFileName(), std::nullopt);
    EXPECT_EQ(host.AskOpenFileName(), std::optional<std::string>("my  curve.txt"));
    EXPECT_EQ(host.AskOpenFileName(), std::optional<std::string>("cancel.txt"));
    EXPECT_EQ(host.AskOpenFileName(), std::optional<std::string>("cancel later"));
    // The five answers are used up by now, and an empty queue gives the same result as a cancel.
    EXPECT_EQ(host.AskSaveFileName(), std::nullopt);
    // Every request prints its line, including the cancelled one and the one without an answer,
    // which makes six lines.
    EXPECT_EQ(out.str(), "dialog save\ndialog open\ndialog open\ndialog open\ndialog open\n"
                         "dialog save\n");
}

TEST(ScriptRunner, CanvasSizeAndTitleAtStartAndAfterResize) {
    std::ostringstream out, err;
    auto runner = std::make_unique<ScriptRunner>(out, err, nullptr);
    EXPECT_EQ(runner->View().State().m_halfWidth, kDefaultCanvasWidth * 0.5f);
    EXPECT_EQ(runner->View().State().m_halfHeight, kDefaultCanvasHeight * 0.5f);
    // An odd width shows that the half is kept as a fraction, 200.5. A height of 0 is accepted
    // here; only a later render refuses it.
    ASSERT_TRUE(runner->RunLine("size 401 0").ok);
    EXPECT_EQ(runner->View().State().m_halfWidth, 200.5f);
    EXPECT_EQ(runner->View().State().m_halfHeight, 0.0f);
    ASSERT_TRUE(runner->RunLine("title").ok);
    ASSERT_TRUE(runner->RunLine("repaints").ok);
    // Resizing adds nothing to the repaint count.
    EXPECT_EQ(out.str(), "title: Untitled\nrepaints: 0\n");
}

TEST(ScriptRunner, RenderDrawsAtTheCurrentSizeOrFailsClearly) {
    FakeRenderer fake;
    // Two renders with a resize between them: the fake keeps the last call, so 20 by 10 and b.png
    // show that the size in force at the render line is used.
    RunResult r = RunScript("rclick 1 1\nrender a.png\nsize 20 10\nrender b.png\n", &fake);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fake.width, 20);
    EXPECT_EQ(fake.height, 10);
    EXPECT_EQ(fake.points, 1);
    EXPECT_EQ(fake.path, "b.png");

    r = RunScript("size 0 10\nrender c.png\n", &fake);
    EXPECT_EQ(r.status, kScriptError);
    EXPECT_EQ(r.err,
              "quorv-script: line 2: render: the canvas is 0 x 10 pixels, nothing to draw\n");
    // The canvas still has its starting size here, so the run gets past the check for an empty
    // canvas and fails for want of a renderer.
    r = RunScript("render c.png\n", nullptr);
    EXPECT_EQ(r.status, kScriptError);
    EXPECT_EQ(r.err, "quorv-script: line 1: render: no renderer\n");
}

// The comb's verbs steer the view's scale and density; switching it on and
// fitting undo the doublings of the scale, not the density.
TEST(ScriptRunner, CombVerbsSteerScaleAndDensity) {
    std::ostringstream out, err;
    auto runner = std::make_unique<ScriptRunner>(out, err, nullptr);
    std::istringstream in("comb on\ncomb longer\ncomb longer\ncomb shorter\ncomb sparser\n"
                          "comb sparser\ncomb denser\n");
    ASSERT_EQ(runner->Run(in), 0) << err.str();
    // The scale goes 1, 2 and back to 1. The density goes -1, -2 and back to -1, counted apart
    // from the scale.
    EXPECT_EQ(runner->Session().sides.m_nCombLonger, 1);
    EXPECT_EQ(runner->Session().sides.m_nCombDenser, -1);
    // A second Run on the same runner goes on from the state the first one left. Since comb
    // shorter follows the fit, it is the last comb on that must bring the scale back to 0, while
    // the density stays at -1.
    std::istringstream again("comb fit\ncomb off\ncomb shorter\ncomb on\n");
    ASSERT_EQ(runner->Run(again), 0) << err.str();
    EXPECT_EQ(runner->Session().sides.m_nCombLonger, 0);
    EXPECT_EQ(runner->Session().sides.m_nCombDenser, -1);
    EXPECT_TRUE(runner->Session().sides.m_bShowComb);
}
