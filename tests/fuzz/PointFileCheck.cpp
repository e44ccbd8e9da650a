// SPDX-License-Identifier: MIT
// The checks behind the parser fuzz target and the corpus replay.
#include "PointFileCheck.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "io/PointFile.h"

namespace {

constexpr int kCapacity = 64; // small, so that inputs reach the limit

struct Parsed {
    ParseStatus status = ParseStatus::Reading;
    std::vector<CurvePoint> points;
};

// A field as sscanf's "%d" reads it, through strtoll on a copy, clamped.
int ReferenceField(std::string_view text) {
    const std::string copy(text);
    long long v = std::strtoll(copy.c_str(), nullptr, 10);
    if (v > INT_MAX)
        v = INT_MAX;
    if (v < INT_MIN)
        v = INT_MIN;
    return static_cast<int>(v);
}

// The format as written down: split into lines, drop a CR before each LF,
// compare the first line, then one point per line up to the first empty one.
Parsed ReferenceParse(std::string_view text) {
    Parsed r;
    std::size_t pos = 0;
    bool first = true;
    for (;;) {
        const std::size_t nl = text.find('\n', pos);
        const bool terminated = nl != std::string_view::npos;
        std::string_view line = text.substr(pos, terminated ? nl - pos : std::string_view::npos);
        if (terminated && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (first) {
            if (line != POINT_FILE_SIGNATURE) {
                r.status = ParseStatus::BadSignature;
                return r;
            }
            first = false;
        } else {
            if (line.empty()) {
                r.status = ParseStatus::Done;
                return r;
            }
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos) {
                r.status = ParseStatus::NoCoord;
                return r;
            }
            if (static_cast<int>(r.points.size()) == kCapacity) {
                r.status = ParseStatus::TooManyPoints;
                return r;
            }
            r.points.push_back({static_cast<double>(ReferenceField(line.substr(0, colon))),
                                static_cast<double>(ReferenceField(line.substr(colon + 1))),
                                false});
        }
        if (!terminated) {
            r.status = ParseStatus::Done;
            return r;
        }
        pos = nl + 1;
    }
}

// The parser under test, fed in pieces of the given sizes in turn (0: whole).
Parsed ParseInPieces(std::string_view text, std::size_t pieceA, std::size_t pieceB) {
    Parsed r;
    r.points.resize(kCapacity);
    PointFileParser parser(r.points.data(), kCapacity);
    std::size_t pos = 0;
    bool useA = true;
    while (pos < text.size()) {
        std::size_t n = useA ? pieceA : pieceB;
        useA = !useA;
        if (n == 0 || n > text.size() - pos)
            n = text.size() - pos;
        // Each piece in a buffer of its own, so that a read before its start
        // or past its end is caught by the address sanitizer.
        const std::unique_ptr<char[]> piece(new char[n]);
        std::memcpy(piece.get(), text.data() + pos, n);
        if (!parser.Feed(piece.get(), n))
            break;
        pos += n;
    }
    r.status = parser.Finish();
    r.points.resize(static_cast<std::size_t>(parser.Count()));
    return r;
}

// A record to 17 significant digits.
std::string Describe(const CurvePoint& p) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.17g, %.17g%s)", p.x, p.y, p.bStatic ? ", static" : "");
    return text;
}

const char* StatusName(ParseStatus s) {
    switch (s) {
    case ParseStatus::Reading:
        return "Reading";
    case ParseStatus::Done:
        return "Done";
    case ParseStatus::BadSignature:
        return "BadSignature";
    case ParseStatus::NoCoord:
        return "NoCoord";
    case ParseStatus::TooManyPoints:
        return "TooManyPoints";
    }
    return "?";
}

std::string Compare(const char* what, const Parsed& expected, const Parsed& got) {
    if (expected.status != got.status)
        return std::string(what) + ": status " + StatusName(got.status) + ", expected " +
               StatusName(expected.status);
    // Points only count when the file parsed.
    if (expected.status != ParseStatus::Done)
        return {};
    if (expected.points.size() != got.points.size())
        return std::string(what) + ": " + std::to_string(got.points.size()) + " points, expected " +
               std::to_string(expected.points.size());
    for (std::size_t i = 0; i < got.points.size(); ++i) {
        const CurvePoint& a = expected.points[i];
        const CurvePoint& b = got.points[i];
        if (a.x != b.x || a.y != b.y || a.bStatic != b.bStatic)
            return std::string(what) + ": point " + std::to_string(i) + " is " + Describe(b) +
                   ", expected " + Describe(a);
    }
    return {};
}

} // namespace

std::string CheckPointFileInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Parsed expected = ReferenceParse(text);

    const std::size_t a = size ? 1 + data[0] % 13 : 1;
    const std::size_t b = size > 1 ? 1 + data[size - 1] % 5 : 1;
    const struct {
        const char* name;
        std::size_t a, b;
    } splits[] = {{"whole", 0, 0},
                  {"bytes", 1, 1},
                  {"pieces", a, b},
                  // Long enough for the reader of plain lines, which then
                  // starts at every kind of byte at a piece's very first
                  // position.
                  {"long pieces", 96 + a * 7, 96 + b}};
    for (const auto& s : splits)
        if (std::string e = Compare(s.name, expected, ParseInPieces(text, s.a, s.b)); !e.empty())
            return e;

    if (expected.status == ParseStatus::Done) {
        // What was read saves and reads back as the same points.
        std::vector<CurvePoint> polygon = expected.points;
        for (CurvePoint& p : polygon)
            p.bStatic = true;
        const std::string saved = PointFileText(polygon.data(), static_cast<int>(polygon.size()));
        if (std::string e = Compare("reloaded", expected, ParseInPieces(saved, 0, 0)); !e.empty())
            return e;
    }
    return {};
}
