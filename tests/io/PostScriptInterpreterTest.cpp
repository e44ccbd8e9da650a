// SPDX-License-Identifier: MIT
// A saved drawing goes through a real PostScript interpreter, which reports
// the bounding box of what it painted.
#include <cstdio>
#include <sstream>
#include <string_view>

#include "IoFixture.h"

// The interpreter found when the project was configured; empty without one.
#ifndef QUORV_GHOSTSCRIPT
#define QUORV_GHOSTSCRIPT ""
#endif

namespace {

using PostScriptInterpreter = IoFixture;

// Runs the interpreter's bounding-box device on a file; its report goes to stderr.
std::string RunBoundingBox(const std::string& ps, const std::string& log) {
    const std::string cmd = std::string("'") + QUORV_GHOSTSCRIPT +
                            "' -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox '" + ps + "' >'" + log +
                            "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << ReadBytes(log);
    return ReadBytes(log);
}

TEST_F(PostScriptInterpreter, SavedDrawingsHaveTheirBoundingBoxes) {
    if (std::string_view(QUORV_GHOSTSCRIPT).empty())
        GTEST_SKIP() << "Ghostscript was not found when the project was configured";
    const struct {
        const char* name;
        std::vector<CurvePoint> points;
        float halfHeight;
        int minX, minY, maxX, maxY; // extent of the path in PostScript units
    } cases[] = {
        // Mirrored within its own extent: the same extent as on screen.
        {"worked example",
         {{100.7, 50.2, false}, {300, 80.9, false}, {200, 250, false}},
         200.5f,
         100,
         50,
         300,
         250},
        // Below a canvas 100 high: yMin stays 100, so y becomes 350 - y.
        {"below the canvas",
         {{100, 150, false}, {300, 250, false}, {200, 200, false}},
         50.0f,
         100,
         100,
         300,
         200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetPoints(c.points);
        view.State().m_halfHeight = c.halfHeight;
        host.answers = {Path("curve")};
        OnPointsSave(view);
        const std::string report = RunBoundingBox(Path("curve.ps"), Path("gs.log"));

        // A stroke of width 1 with mitred corners reaches a few units beyond the path.
        const std::size_t at = report.find("%%BoundingBox:");
        ASSERT_NE(at, std::string::npos) << report;
        std::istringstream in(report.substr(at + 14));
        int llx = 0, lly = 0, urx = 0, ury = 0;
        ASSERT_TRUE(in >> llx >> lly >> urx >> ury) << report;
        EXPECT_LE(llx, c.minX);
        EXPECT_GE(llx, c.minX - 5);
        EXPECT_LE(lly, c.minY);
        EXPECT_GE(lly, c.minY - 5);
        EXPECT_GE(urx, c.maxX);
        EXPECT_LE(urx, c.maxX + 5);
        EXPECT_GE(ury, c.maxY);
        EXPECT_LE(ury, c.maxY + 5);
        EXPECT_EQ(report.find("Error"), std::string::npos) << report;
    }
}

} // namespace
