// A saved drawing goes through a real PostScript interpreter, which reports
// the bounding box of what it painted.
#include <cstdio>
#include <sstream>

#include "IoFixture.h"

namespace {

using PostScriptInterpreter = IoFixture;

// Runs the interpreter's bounding-box device on a file; its report goes to stderr.
std::string RunBoundingBox(const std::string& ps, const std::string& log) {
#ifdef QUORV_GHOSTSCRIPT
    const std::string cmd = std::string("'") + QUORV_GHOSTSCRIPT +
                            "' -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox '" + ps + "' >'" +
                            log + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << ReadBytes(log);
    return ReadBytes(log);
#else
    (void)ps;
    (void)log;
    return {};
#endif
}

TEST_F(PostScriptInterpreter, DrawingOfTheWorkedExampleHasItsBoundingBox) {
#ifndef QUORV_GHOSTSCRIPT
    GTEST_SKIP() << "Ghostscript was not found when the project was configured";
#endif
    SetPoints({{100.7, 50.2, false}, {300, 80.9, false}, {200, 250, false}});
    host.answers = {Path("curve")};
    view.OnPointsSave();
    const std::string report = RunBoundingBox(Path("curve.ps"), Path("gs.log"));

    // The path runs through (100,250), (300,220), (200,50); a stroke of width
    // 1 with mitred corners reaches a few units beyond the vertices.
    const std::size_t at = report.find("%%BoundingBox:");
    ASSERT_NE(at, std::string::npos) << report;
    std::istringstream in(report.substr(at + 14));
    int llx = 0, lly = 0, urx = 0, ury = 0;
    ASSERT_TRUE(in >> llx >> lly >> urx >> ury) << report;
    EXPECT_LE(llx, 100);
    EXPECT_GE(llx, 90);
    EXPECT_LE(lly, 50);
    EXPECT_GE(lly, 40);
    EXPECT_GE(urx, 300);
    EXPECT_LE(urx, 310);
    EXPECT_GE(ury, 250);
    EXPECT_LE(ury, 260);
    EXPECT_EQ(report.find("Error"), std::string::npos) << report;
}

} // namespace
