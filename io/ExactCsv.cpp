// SPDX-License-Identifier: MIT
// Exact CSV of a polygon, written and read with std::to_chars and
// std::from_chars, which no locale changes: the window's process runs in the
// user's locale, where printf could write "1,5".
#include "io/ExactCsv.h"

#include <charconv>
#include <system_error>

namespace {

// Appends `v` as "%.17g" would in the C locale.
char* PutDouble(char* p, char* end, double v) {
    // With 17 digits 0.1 comes out as 0.10000000000000001, and 1.5 stays 1.5, as trailing zeros
    // are dropped.
    const std::to_chars_result r = std::to_chars(p, end, v, std::chars_format::general, 17);
    return r.ptr;
}

bool ReadDouble(std::string_view field, double& v) {
    if (field.empty())
        return false;
    // from_chars takes no leading '+', and nothing else may follow the number.
    const char* first = field.data();
    const char* last = first + field.size();
    const std::from_chars_result r = std::from_chars(first, last, v);
    // Both tests are needed: "1.5x" parses as 1.5 but stops before the x, and "1e999" is consumed
    // whole but reported out of range.
    return r.ec == std::errc() && r.ptr == last;
}

} // namespace

bool WriteExactCsv(const CurvePoint* points, int count, ByteSink& sink) {
    // Lines are gathered into a buffer of a few kilobytes between writes.
    constexpr std::size_t kChunk = 16384;
    // The longest number, such as -1.7976931348623157e+308, takes 24 characters, so 32 for each
    // leaves room; the 4 are two commas, the flag and the line feed.
    constexpr std::size_t kLineMax = 2 * 32 + 4;
    std::string buffer;
    buffer.reserve(kChunk + kLineMax);
    buffer.append(kExactCsvHeader);
    buffer.push_back('\n');
    char line[kLineMax];
    char* const end = line + sizeof line;
    for (int i = 0; i < count; ++i) {
        char* p = PutDouble(line, end, points[i].x);
        *p++ = ',';
        p = PutDouble(p, end, points[i].y);
        *p++ = ',';
        *p++ = points[i].bStatic ? '1' : '0';
        *p++ = '\n';
        buffer.append(line, static_cast<std::size_t>(p - line));
        // Before a row is added the buffer holds at most 16383 bytes, so the reserved space holds
        // one more row without growing.
        if (buffer.size() >= kChunk) {
            if (!sink.Write(buffer.data(), buffer.size()))
                return false;
            buffer.clear();
        }
    }
    // Sends the last partial chunk; with no points that is the header line alone.
    return buffer.empty() || sink.Write(buffer.data(), buffer.size());
}

std::string ExactCsvText(const CurvePoint* points, int count) {
    StringSink sink;
    WriteExactCsv(points, count, sink);
    return sink.text;
}

ParsedCsv ParseExactCsv(std::string_view text) {
    ParsedCsv out;
    std::size_t lineNo = 0;
    bool sawHeader = false;
    while (!text.empty()) {
        ++lineNo;
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        // Without the npos case, npos + 1 would wrap to 0 and the last unended line would be read
        // forever.
        text = lf == std::string_view::npos ? std::string_view{} : text.substr(lf + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Rows read before the bad line are dropped, so a failed parse returns no partial polygon.
        auto fail = [&](const char* why) {
            out.reason = "line " + std::to_string(lineNo) + ": " + why;
            out.points.clear();
            return out;
        };
        if (!sawHeader) {
            if (line != kExactCsvHeader)
                return fail("expected the header \"x,y,static\"");
            sawHeader = true;
            continue;
        }
        const std::size_t c1 = line.find(',');
        // A missing first comma passes npos on to c2, so one test covers both.
        const std::size_t c2 = c1 == std::string_view::npos ? c1 : line.find(',', c1 + 1);
        if (c2 == std::string_view::npos)
            return fail("expected x,y,static");
        CurvePoint p{};
        // The flag is the whole rest of the line, so a fourth column, as in "1,2,0,7", gives "0,7"
        // and is refused.
        const std::string_view flag = line.substr(c2 + 1);
        if (!ReadDouble(line.substr(0, c1), p.x) ||
            !ReadDouble(line.substr(c1 + 1, c2 - c1 - 1), p.y))
            return fail("a coordinate is not a number");
        if (flag != "0" && flag != "1")
            return fail("the static flag is not 0 or 1");
        p.bStatic = flag == "1";
        out.points.push_back(p);
    }
    // Reached without a header only for empty text, which never enters the loop.
    if (!sawHeader) {
        out.reason = "line 1: expected the header \"x,y,static\"";
        return out;
    }
    out.ok = true;
    return out;
}
