// SPDX-License-Identifier: MIT
// The bytes of the point file and the PostScript drawing.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "io/PointFile.h"

namespace {

// Checks the writers of the point file and the PostScript drawing at two levels. A table of
// polygons is turned into text in memory and compared byte for byte with the expected files. A
// polygon of 100,000 points is then streamed into a counting sink with limited room, which shows
// how the output is divided into writes and that a refused write reaches the caller as false.
const std::string kSig(POINT_FILE_SIGNATURE);

struct FormatCase {
    const char* name;
    std::vector<CurvePoint> points;
    // Only the drawing depends on this. Its truncated double is where yMin starts, and each y is
    // written as yMax + yMin - y. In the worked example 200.5 gives 400, the points lower yMin to
    // 50 and raise yMax to 250, so y = 80 becomes 300 - 80 = 220.
    float halfHeight;
    // Lines are separated by CR LF, with none after the last point. The static flag leaves no
    // trace in either text.
    std::string pointFile;
    std::string postScript;
};

TEST(PointFileFormat, BytesOfBothFiles) {
    const FormatCase cases[] = {
        {"worked example",
         {{100.7, 50.2, false}, {300, 80.9, true}, {200, 250, false}},
         200.5f,
         kSig + "\r\n100:50\r\n300:80\r\n200:250",
         "newpath\r\n100 250 moveto\r\n300 220 lineto\r\n200 50 lineto\r\n"
         "closepath\r\nstroke\r\nshowpage"},
        {"truncation toward zero for negative values",
         {{10.75, -3.5, false}},
         100.0f,
         kSig + "\r\n10:-3",
         // yMin goes down to -3, yMax stays 0: 0 + -3 - -3.
         "newpath\r\n10 0 moveto\r\nclosepath\r\nstroke\r\nshowpage"},
        {"one point",
         {{7, 9, false}},
         50.0f,
         kSig + "\r\n7:9",
         // yMin stays 9 (below 100), yMax rises to 9: 9 + 9 - 9.
         "newpath\r\n7 9 moveto\r\nclosepath\r\nstroke\r\nshowpage"},
        {"polygon wholly above the canvas keeps yMax at 0",
         {{1, -20, false}, {2, -5, false}},
         150.0f,
         kSig + "\r\n1:-20\r\n2:-5",
         "newpath\r\n1 0 moveto\r\n2 -15 lineto\r\nclosepath\r\nstroke\r\nshowpage"},
        {"odd canvas height: yMin starts at twice the truncated half",
         {{0, 10, false}, {0, 20, false}},
         0.5f, // a canvas 1 pixel high: yMin starts at 0 and stays there
         kSig + "\r\n0:10\r\n0:20",
         "newpath\r\n0 10 moveto\r\n0 0 lineto\r\nclosepath\r\nstroke\r\nshowpage"},
        {"coordinates beyond the int range are clamped",
         {{1e12, -1e12, false}, {-1e300, 3e9, false}},
         10.0f,
         kSig + "\r\n2147483647:-2147483648\r\n-2147483648:2147483647",
         "newpath\r\n2147483647 2147483647 moveto\r\n-2147483648 -2147483648 lineto\r\n"
         "closepath\r\nstroke\r\nshowpage"},
        {"NaN is saved as 0 and an infinity as the int limit",
         {{std::numeric_limits<double>::quiet_NaN(), 5, false},
          {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
           false}},
         10.0f,
         kSig + "\r\n0:5\r\n2147483647:-2147483648",
         "newpath\r\n0 -2147483648 moveto\r\n2147483647 5 lineto\r\n"
         "closepath\r\nstroke\r\nshowpage"},
        {"yMax + yMin beyond the int range still mirrors exactly",
         {{0, 2147483000.0, false}, {0, 3000, false}},
         1000.0f,
         kSig + "\r\n0:2147483000\r\n0:3000",
         "newpath\r\n0 2000 moveto\r\n0 2147482000 lineto\r\nclosepath\r\nstroke\r\nshowpage"},
    };
    for (const FormatCase& c : cases) {
        const int n = static_cast<int>(c.points.size());
        // EXPECT rather than ASSERT, so a wrong point file still lets the drawing and the later
        // cases be checked.
        EXPECT_EQ(PointFileText(c.points.data(), n), c.pointFile) << c.name;
        EXPECT_EQ(PostScriptText(c.points.data(), n, c.halfHeight), c.postScript) << c.name;
    }
}

// A sink that accepts a fixed number of bytes and then fails, as a full disk does.
class FailingSink final : public ByteSink {
  public:
    explicit FailingSink(std::size_t room) : m_room(room) {}
    std::size_t accepted = 0;
    int writes = 0;
    bool Write(const char*, std::size_t size) override {
        // Refused writes are counted too.
        ++writes;
        // accepted never exceeds m_room, so the unsigned subtraction cannot wrap, whereas accepted
        // + size could. A write is taken whole or not at all: with room for 1000 and 900 accepted,
        // 100 bytes fit and 101 are refused.
        if (size > m_room - accepted)
            return false;
        accepted += size;
        return true;
    }

  private:
    std::size_t m_room;
};

TEST(PointFileFormat, LargeOutputGoesOutInChunksAndAFailedWriteIsReported) {
    std::vector<CurvePoint> pts(100'000);
    for (std::size_t i = 0; i < pts.size(); ++i)
        pts[i] = {static_cast<double>(i), -static_cast<double>(i), false};
    const int n = static_cast<int>(pts.size());
    const std::string text = PointFileText(pts.data(), n);

    // The room is exactly the length of the in-memory text, so a single extra byte from the
    // streaming writer would fail.
    FailingSink roomy(text.size());
    EXPECT_TRUE(WritePointFile(pts.data(), n, roomy));
    EXPECT_EQ(roomy.accepted, text.size());
    EXPECT_GT(roomy.writes, 1); // chunked, not one line per write and not all at once
    // The text is over 1.3 million bytes, so fewer than 100 writes means more than 13,000 bytes
    // each on average.
    EXPECT_LT(roomy.writes, 100);

    FailingSink tight(text.size() / 2);
    EXPECT_FALSE(WritePointFile(pts.data(), n, tight));
    // The drawing is far longer than 1000 bytes, so some write must be refused however it is
    // chunked.
    FailingSink tightPs(1000);
    EXPECT_FALSE(WritePostScript(pts.data(), n, 100.0f, tightPs));
}

} // namespace
