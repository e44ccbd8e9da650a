// SPDX-License-Identifier: MIT
// Reading point files: fields, line ends, where the points stop, the
// capacity, and that the result does not depend on how the input is split.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "io/PointFile.h"
#include "support/SamePolygon.h"

namespace {

const std::string kSig(POINT_FILE_SIGNATURE);

struct Result {
    ParseStatus status;
    std::vector<CurvePoint> points;
};

Result Parse(const std::string& text, int capacity = 1000) {
    std::vector<CurvePoint> out(static_cast<std::size_t>(capacity));
    const ParsedPoints r = ParsePointFile(text, out.data(), capacity);
    out.resize(static_cast<std::size_t>(r.count));
    return {r.status, out};
}

// Pushes the text to a parser in pieces of `piece` bytes, each in a buffer of
// its own (the sanitizer build catches a read outside one).
Result ParseInPieces(const std::string& text, std::size_t piece, int capacity) {
    std::vector<CurvePoint> out(static_cast<std::size_t>(capacity));
    PointFileParser parser(out.data(), capacity);
    for (std::size_t pos = 0; pos < text.size(); pos += piece) {
        const std::size_t n = std::min(piece, text.size() - pos);
        const std::unique_ptr<char[]> copy(new char[n]);
        std::memcpy(copy.get(), text.data() + pos, n);
        if (!parser.Feed(copy.get(), n))
            break;
    }
    const ParseStatus status = parser.Finish();
    out.resize(static_cast<std::size_t>(parser.Count()));
    return {status, out};
}

// Points of the given coordinates, none static.
std::vector<CurvePoint> Loaded(const std::vector<std::pair<double, double>>& coords) {
    std::vector<CurvePoint> pts;
    for (const auto& [x, y] : coords)
        pts.push_back({x, y, false});
    return pts;
}

// Each line is read both by itself and followed by enough plain lines for
// the reader of plain lines to take it up, with either line end.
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
        {":7", 0, 7},
        {"+7:-0", 7, 0},
        {"-0:-0", 0, 0},
        {"-:+", 0, 0},
        {"--1:2", 0, 2},
        {"- 5:+ 5", 0, 0},         // a sign must be followed by a digit
        {"\t\v\f 12:\r 5", 12, 5}, // every kind of white space, a CR inside the line
        {"1:2\r", 1, 2},           // a CR before the CR LF stays in the line
        {"5:6 ", 5, 6},
        {"123456789:-987654321", 123456789, -987654321},
        {"1234567890:-1234567890", 1234567890, -1234567890},
        {"0000000000000000000042:-0000000000000000000007", 42, -7},
        {"2147483647:-2147483648", INT_MAX, INT_MIN},
        {"2147483648:-2147483649", INT_MAX, INT_MIN},
        {"99999999999999999999999:-99999999999999999999999", INT_MAX, INT_MIN},
        {std::string("3\0"
                     "4:5",
                     5),
         3, 5}, // a NUL byte is junk like any other
    };
    for (const auto& c : cases)
        for (const char* lineEnd : {"\r\n", "\n"})
            for (const int after : {1, 8}) {
                SCOPED_TRACE(testing::Message()
                             << testing::PrintToString(c.line) << " line end "
                             << testing::PrintToString(lineEnd) << " lines after " << after);
                std::string text = kSig + lineEnd + c.line;
                for (int i = 0; i < after; ++i)
                    text += lineEnd + std::string("9:9");
                const Result r = Parse(text);
                ASSERT_EQ(r.status, ParseStatus::Done);
                ASSERT_EQ(r.points.size(), static_cast<std::size_t>(after) + 1);
                EXPECT_EQ(r.points[0].x, c.x);
                EXPECT_EQ(r.points[0].y, c.y);
                EXPECT_FALSE(r.points[0].bStatic);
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
            EXPECT_TRUE(SamePolygon(r.points, Loaded(c.points))) << c.name;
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
            const Result r = ParseInPieces(text, piece, 8);
            ASSERT_EQ(r.status, whole.status) << round << " piece " << piece;
            EXPECT_TRUE(SamePolygon(r.points, whole.points)) << round << " piece " << piece;
        }
    }
}

// A long file of plain lines with others among them, cut short by the
// capacity anywhere and ended in every way, whole and in pieces: the reader
// of plain lines and the general one hand over to each other wherever a line
// or a piece begins.
TEST(PointFileParser, CapacityMayEndAnywhereInALongFile) {
    constexpr int kLines = 400;
    std::string body = kSig;
    std::vector<CurvePoint> points;
    for (int i = 0; i < kLines; ++i) {
        body += i % 3 ? "\r\n" : "\n";
        const int x = i * 37 % 10007;
        if (i % 11 == 5) {
            body += " +" + std::to_string(x) + ":0" + std::to_string(i) + "x"; // general
        } else if (i % 29 == 3) {
            body += "-2147483649:" + std::to_string(x) + "0000000000"; // clamped
            points.push_back({INT_MIN, INT_MAX, false});
            continue;
        } else {
            body += std::to_string(x) + ":" + std::to_string(-i);
        }
        points.push_back(
            {static_cast<double>(x), static_cast<double>(i % 11 == 5 ? i : -i), false});
    }
    const struct {
        const char* text;
        int extra;         // point lines after the body's
        ParseStatus after; // the outcome when they all fit
    } endings[] = {
        {"", 0, ParseStatus::Done},
        {"\r\n", 0, ParseStatus::Done},
        {"\r\n\r\n5:5", 0, ParseStatus::Done},
        {"\n12", 0, ParseStatus::NoCoord},
        {"\r\n1:1\r\nx", 1, ParseStatus::NoCoord},
    };
    std::vector<CurvePoint> all = points;
    all.push_back({1, 1, false});
    for (const auto& e : endings)
        for (const int capacity : {0, 1, kLines / 2, kLines - 1, kLines, kLines + 1, kLines + 2})
            for (const std::size_t piece : {std::size_t{0}, std::size_t{7}, std::size_t{100}}) {
                SCOPED_TRACE(testing::Message() << "ending " << testing::PrintToString(e.text)
                                                << " capacity " << capacity << " piece " << piece);
                const std::string text = body + e.text;
                const Result r =
                    piece ? ParseInPieces(text, piece, capacity) : Parse(text, capacity);
                const int lines = kLines + e.extra;
                EXPECT_EQ(r.status, capacity < lines ? ParseStatus::TooManyPoints : e.after);
                const std::size_t stored = static_cast<std::size_t>(std::min(capacity, lines));
                EXPECT_TRUE(SamePolygon(
                    r.points, {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(stored)}));
            }
}

// An empty view, with or without a data pointer, is an empty file (the
// sanitizer build catches a null pointer handed to the C library).
TEST(PointFileParser, EmptyViewReadsAsAnEmptyFile) {
    for (const std::string_view text : {std::string_view{}, std::string_view("", 0)}) {
        CurvePoint out[2];
        const ParsedPoints r = ParsePointFile(text, out, 2);
        EXPECT_EQ(r.status, ParseStatus::BadSignature);
        EXPECT_EQ(r.count, 0);
    }
}

// Input arrives in separate buffers: none is read outside its own bytes,
// whatever its first byte is (the sanitizer build catches a stray read).
TEST(PointFileParser, PiecesAreReadWithinTheirBounds) {
    const std::string first = kSig + "\r\n1:2\r\n";
    for (const std::string& second :
         {"\n" + std::string(200, '5'), "\r\n" + std::string(200, '5'), std::string(200, '\n'),
          "3:4\r\n" + std::string(200, ':'), std::string(60, '7') + ":1\r\n8:9\r\n"}) {
        std::vector<CurvePoint> out(4);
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
    EXPECT_TRUE(SamePolygon(r.points, Loaded({{0, 0}, {-12, 1000000}, {3, -4}})));
}

} // namespace
