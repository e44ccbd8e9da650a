// Reading point files: fields, line ends, where the points stop, the
// capacity, and that the result does not depend on how the input is split.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "io/PointFile.h"

namespace {

const std::string kSig(POINT_FILE_SIGNATURE);

struct Result {
    ParseStatus status;
    std::vector<PointXY> points;
};

Result Parse(const std::string& text, int capacity = 1000) {
    std::vector<PointXY> out(static_cast<std::size_t>(capacity));
    const ParsedPoints r = ParsePointFile(text, out.data(), capacity);
    out.resize(static_cast<std::size_t>(r.count));
    return {r.status, out};
}

std::vector<std::pair<double, double>> Coords(const std::vector<PointXY>& pts) {
    std::vector<std::pair<double, double>> c;
    for (const PointXY& p : pts)
        c.emplace_back(p.x, p.y);
    return c;
}

std::tuple<double, double, bool> Fields(const PointXY& p) {
    return {p.x, p.y, false};
}
std::tuple<double, double, bool> Fields(const CurvePoint& p) {
    return {p.x, p.y, p.bStatic};
}

TEST(PointFileParser, PointLineFields) {
    const struct {
        std::string line;
        double x, y;
    } cases[] = {
        {"abc:12", 0, 12},
        {"12:", 12, 0},
        {"1:2:3", 1, 2},
        {" -5 : 7xyz", -5, 7},
        {":", 0, 0},
        {"+7:-0", 7, 0},
        {"-:+", 0, 0},
        {"- 5:+ 5", 0, 0},         // a sign must be followed by a digit
        {"\t\v\f 12:\r 5", 12, 5}, // every kind of white space, a CR inside the line
        {"0000000000000000000042:-0000000000000000000007", 42, -7},
        {"2147483647:-2147483648", INT_MAX, INT_MIN},
        {"2147483648:-2147483649", INT_MAX, INT_MIN},
        {"99999999999999999999999:-99999999999999999999999", INT_MAX, INT_MIN},
        {std::string("3\0"
                     "4:5",
                     5),
         3, 5}, // a NUL byte is junk like any other
    };
    for (const auto& c : cases) {
        const Result r = Parse(kSig + "\r\n" + c.line + "\r\n9:9");
        ASSERT_EQ(r.status, ParseStatus::Done) << c.line;
        ASSERT_EQ(r.points.size(), 2u) << c.line;
        EXPECT_EQ(r.points[0].x, c.x) << c.line;
        EXPECT_EQ(r.points[0].y, c.y) << c.line;
    }
}

TEST(PointFileParser, WholeFiles) {
    using P = std::vector<std::pair<double, double>>;
    const struct {
        const char* name;
        std::string text;
        ParseStatus status;
        P points; // checked when the status is Done
    } cases[] = {
        {"worked example", kSig + "\r\n100:50\r\n300:80\r\n200:250", ParseStatus::Done,
         P{{100, 50}, {300, 80}, {200, 250}}},
        {"bare LF", kSig + "\n100:50\n300:80\n200:250", ParseStatus::Done,
         P{{100, 50}, {300, 80}, {200, 250}}},
        {"mixed line ends, final line end", kSig + "\n1:2\r\n3:4\n", ParseStatus::Done,
         P{{1, 2}, {3, 4}}},
        {"signature only", kSig, ParseStatus::Done, P{}},
        {"signature and an empty line", kSig + "\r\n", ParseStatus::Done, P{}},
        {"lines after an empty line are ignored", kSig + "\r\n1:1\r\n\r\n2:2\r\nno coord",
         ParseStatus::Done, P{{1, 1}}},
        {"an empty LF line ends the points too", kSig + "\n1:1\n\nxyz", ParseStatus::Done,
         P{{1, 1}}},
        {"empty file", "", ParseStatus::BadSignature, {}},
        {"missing signature", "1:2\r\n3:4", ParseStatus::BadSignature, {}},
        {"signature with trailing spaces", kSig + "  \r\n1:2", ParseStatus::BadSignature, {}},
        {"signature with a CR but no LF", kSig + "\r", ParseStatus::BadSignature, {}},
        {"signature with two CRs", kSig + "\r\r\n1:2", ParseStatus::BadSignature, {}},
        {"signature in other case",
         "[VELKMARIN.eilute.BUTINAI.turi.buti.faile]\r\n1:2",
         ParseStatus::BadSignature,
         {}},
        {"signature cut short",
         kSig.substr(0, kSig.size() - 1) + "\r\n1:2",
         ParseStatus::BadSignature,
         {}},
        {"a line of spaces", kSig + "\r\n1:2\r\n     \r\n3:4", ParseStatus::NoCoord, {}},
        {"a lone CR at the end is a line without ':'",
         kSig + "\r\n1:2\r\n\r",
         ParseStatus::NoCoord,
         {}},
        {"a CR without LF is kept in the line", kSig + "\r\n1:2\r\n\r3", ParseStatus::NoCoord, {}},
        {"last line without ':'", kSig + "\r\n1:2\r\n42", ParseStatus::NoCoord, {}},
    };
    for (const auto& c : cases) {
        const Result r = Parse(c.text);
        EXPECT_EQ(r.status, c.status) << c.name;
        if (c.status == ParseStatus::Done) {
            EXPECT_EQ(Coords(r.points), c.points) << c.name;
        }
    }
}

TEST(PointFileParser, CapacityIsNeverExceeded) {
    const std::string three = kSig + "\r\n1:1\r\n2:2\r\n3:3";
    EXPECT_EQ(Parse(three, 3).status, ParseStatus::Done);
    EXPECT_EQ(Parse(three + "\r\n\r\n4:4", 3).status, ParseStatus::Done);
    // The out array has exactly two slots: a third point line must not be stored.
    EXPECT_EQ(Parse(three, 2).status, ParseStatus::TooManyPoints);
    EXPECT_EQ(Parse(kSig + "\r\n1:1", 0).status, ParseStatus::TooManyPoints);
    EXPECT_EQ(Parse(kSig, 0).status, ParseStatus::Done);
}

// Random files from the characters that matter, parsed whole and split at
// every byte or in random pieces: the same outcome every time.
TEST(PointFileParser, SplittingTheInputChangesNothing) {
    std::mt19937 rng(20261222);
    const char alphabet[] = "0123456789::  --+\r\n\n\na\t";
    for (int round = 0; round < 400; ++round) {
        std::string text = rng() % 8 ? kSig + (rng() % 2 ? "\r\n" : "\n") : "";
        const int len = static_cast<int>(rng() % 80);
        for (int i = 0; i < len; ++i)
            text += alphabet[rng() % (sizeof alphabet - 1)];
        const Result whole = Parse(text, 8);

        for (const std::size_t piece :
             {std::size_t{1}, std::size_t{2}, std::size_t{1} + rng() % 9}) {
            std::vector<PointXY> out(8);
            PointFileParser parser(out.data(), 8);
            for (std::size_t pos = 0; pos < text.size(); pos += piece)
                if (!parser.Feed(text.data() + pos, std::min(piece, text.size() - pos)))
                    break;
            ASSERT_EQ(parser.Finish(), whole.status) << round << " piece " << piece;
            ASSERT_EQ(parser.Count(), static_cast<int>(whole.points.size()));
            out.resize(static_cast<std::size_t>(parser.Count()));
            EXPECT_EQ(Coords(out), Coords(whole.points)) << round << " piece " << piece;
        }
        // Cut into runs of lines read side by side on threads.
        for (const int runs : {2, 3, 5}) {
            std::vector<PointXY> out(8);
            const ParsedPoints r = ParsePointFileInPieces(text, out.data(), 8, runs, true);
            ASSERT_EQ(r.status, whole.status) << round << " runs " << runs;
            ASSERT_EQ(r.count, static_cast<int>(whole.points.size())) << round << " runs " << runs;
            out.resize(static_cast<std::size_t>(r.count));
            EXPECT_EQ(Coords(out), Coords(whole.points)) << round << " runs " << runs;
        }
    }
}

// Long enough for the block-wise reading within each run: the capacity may
// run out in any run, and what ends the points may follow there or later;
// both kinds of record, on threads, give the plain reading's result.
TEST(PointFileParser, RunsMatchThePlainReadingWhereverTheCapacityEnds) {
    constexpr int kLines = 400;
    std::string body = kSig;
    for (int i = 0; i < kLines; ++i)
        body += (i % 3 ? "\r\n" : "\n") + std::to_string(i * 37 % 10007) + ":" + std::to_string(-i);
    const auto check = [](const std::string& text, int capacity, int runs, auto record) {
        using Record = decltype(record);
        std::vector<PointXY> plain(static_cast<std::size_t>(capacity));
        const ParsedPoints want = ParsePointFile(text, plain.data(), capacity);
        std::vector<Record> out(static_cast<std::size_t>(capacity));
        const ParsedPoints got = ParsePointFileInPieces(text, out.data(), capacity, runs, true);
        ASSERT_EQ(got.status, want.status);
        ASSERT_EQ(got.count, want.count);
        for (int i = 0; i < want.count; ++i) {
            Record expected{};
            StorePoint(expected, plain[i].x, plain[i].y);
            ASSERT_EQ(Fields(out[i]), Fields(expected)) << "point " << i;
        }
    };
    for (const char* ending : {"", "\r\n", "\r\n\r\n5:5", "\n12", "\r\n1:1\r\nx"})
        for (const int capacity : {0, 1, kLines / 2, kLines - 1, kLines, kLines + 1, kLines + 2})
            for (int runs = 1; runs <= 9; ++runs) {
                SCOPED_TRACE(testing::Message() << "ending " << testing::PrintToString(ending)
                                                << " capacity " << capacity << " runs " << runs);
                check(body + ending, capacity, runs, PointXY{});
                check(body + ending, capacity, runs, CurvePoint{});
            }
}

// An empty view, with or without a data pointer, is an empty file however
// many runs it is cut into (the sanitizer build catches a null pointer handed
// to the C library).
TEST(PointFileParser, EmptyViewReadsAsAnEmptyFileInRuns) {
    for (const std::string_view text : {std::string_view{}, std::string_view("", 0)})
        for (const int runs : {1, 2, 4}) {
            PointXY out[2];
            const ParsedPoints r = ParsePointFileInPieces(text, out, 2, runs, true);
            EXPECT_EQ(r.status, ParseStatus::BadSignature) << runs;
            EXPECT_EQ(r.count, 0) << runs;
        }
}

// Input arrives in separate buffers: none is read outside its own bytes,
// whatever its first byte is (the sanitizer build catches a stray read).
TEST(PointFileParser, PiecesAreReadWithinTheirBounds) {
    const std::string first = kSig + "\r\n1:2\r\n";
    for (const std::string& second : {"\n" + std::string(200, '5'), "\r\n" + std::string(200, '5'),
                                      std::string(200, '\n'), "3:4\r\n" + std::string(200, ':')}) {
        std::vector<PointXY> out(4);
        PointFileParser parser(out.data(), 4);
        for (const std::string& piece : {first, second}) {
            const std::unique_ptr<char[]> copy(new char[piece.size()]);
            std::memcpy(copy.get(), piece.data(), piece.size());
            parser.Feed(copy.get(), piece.size());
        }
        const ParsedPoints whole = ParsePointFile(first + second, out.data(), 4);
        EXPECT_EQ(parser.Finish(), whole.status);
        EXPECT_EQ(parser.Count(), whole.count);
    }
}

TEST(PointFileParser, SavedPolygonReadsBackTruncated) {
    const std::vector<CurvePoint> pts = {
        {-0.9, 0.9, true}, {-12.5, 1e6 + 0.5, false}, {3, -4, true}};
    const Result r = Parse(PointFileText(pts.data(), 3));
    ASSERT_EQ(r.status, ParseStatus::Done);
    using P = std::vector<std::pair<double, double>>;
    EXPECT_EQ(Coords(r.points), (P{{0, 0}, {-12, 1000000}, {3, -4}}));
}

} // namespace
