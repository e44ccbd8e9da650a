// SPDX-License-Identifier: MIT
// The point file reader: a push parser over pieces of input, so that a file
// is read in fixed-size chunks whatever its lines hold.
#include <algorithm>
#include <climits>
#include <cstring>

#include "io/PointFile.h"

namespace {

constexpr std::uint64_t kMagnitudeCap = std::uint64_t{1} << 31; // |INT_MIN|

// White space as the C locale's isspace sees it.
inline bool IsSpace(char c) noexcept {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The value of a decimal digit, or more than 9 for any other byte.
inline unsigned Digit(char c) noexcept {
    return static_cast<unsigned>(static_cast<unsigned char>(c)) - unsigned{'0'};
}

// Reads "-?d{1,9}" at p, where 11 bytes can be read: the position after it,
// or null when p holds no digit or more than nine (longer numbers may need
// clamping, which the general reader does).
inline const char* PlainInt(const char* p, int& value) noexcept {
    const bool negative = *p == '-';
    p += negative;
    unsigned d = Digit(*p);
    if (d > 9)
        return nullptr;
    const char* const tenth = p + 9;
    int v = static_cast<int>(d);
    while ((d = Digit(*++p)) <= 9) {
        if (p == tenth)
            return nullptr;
        v = v * 10 + static_cast<int>(d);
    }
    value = negative ? -v : v;
    return p;
}

} // namespace

// Nearly every saved line is plain, "-?d{1,9}:-?d{1,9}" and its line end; it
// is read here in one go. Any other line stops this reader, and the general
// one, which gives the same values for plain lines, reads it. So do the last
// lines before `end`, which this reader does not check against it.
const char* PointFileParser::FeedPlainLines(const char* p, const char* end) noexcept {
    constexpr std::ptrdiff_t kLongest = 23; // "-123456789:-123456789\r\n"
    CurvePoint* const out = m_out;
    const int capacity = m_capacity;
    int count = m_count;
    while (end - p >= kLongest && count < capacity) {
        int x = 0, y = 0;
        const char* q = PlainInt(p, x);
        if (!q || *q != ':')
            break;
        q = PlainInt(q + 1, y);
        if (!q)
            break;
        q += *q == '\r';
        if (*q != '\n')
            break;
        out[count++] = {static_cast<double>(x), static_cast<double>(y), false};
        p = q + 1;
    }
    m_count = count;
    return p;
}

void IntField::Feed(const char* p, const char* end) noexcept {
    if (m_phase == kSpace) {
        while (p != end && IsSpace(*p))
            ++p;
        if (p == end)
            return;
        if (*p == '+' || *p == '-') {
            m_negative = *p == '-';
            ++p;
        }
        // A sign without digits after it leaves the magnitude 0, the value
        // sscanf leaves in place when it matches nothing.
        m_phase = kDigits;
    }
    if (m_phase == kDigits) {
        std::uint64_t m = m_magnitude;
        for (; p != end; ++p) {
            const unsigned d = Digit(*p);
            if (d > 9) {
                m_phase = kDone;
                break;
            }
            m = std::min(m * 10 + d, kMagnitudeCap);
        }
        m_magnitude = m;
    }
}

int IntField::Value() const noexcept {
    if (m_negative)
        return m_magnitude >= kMagnitudeCap ? INT_MIN : -static_cast<int>(m_magnitude);
    return m_magnitude > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX
                                                             : static_cast<int>(m_magnitude);
}

bool PointFileParser::Feed(const char* data, std::size_t size) noexcept {
    const char* p = data;
    const char* const end = data + size;
    while (p != end && m_status == ParseStatus::Reading) {
        if (!m_inSignature && m_lineBytes == 0) {
            // At the start of a line: plain lines directly, the rest (and a
            // point beyond the capacity) the general way.
            p = FeedPlainLines(p, end);
            if (p == end)
                break;
        }
        const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
        const char* stop = found ? static_cast<const char*>(found) : end;
        if (m_inSignature)
            FeedSignature(p, stop);
        else
            FeedLine(p, stop);
        if (!found || m_status != ParseStatus::Reading)
            break;
        if (m_inSignature)
            EndSignature(true);
        else
            EndLine(true);
        p = stop + 1;
    }
    return m_status == ParseStatus::Reading;
}

ParseStatus PointFileParser::Finish() noexcept {
    if (m_status == ParseStatus::Reading) {
        if (m_inSignature)
            EndSignature(false);
        if (m_status == ParseStatus::Reading)
            EndLine(false);
    }
    return m_status;
}

void PointFileParser::FeedSignature(const char* p, const char* end) noexcept {
    const std::size_t n = static_cast<std::size_t>(end - p);
    if (n == 0)
        return;
    // The signature and at most one CR before the line feed; anything longer
    // cannot match.
    if (m_lineBytes + n > sizeof m_first) {
        m_status = ParseStatus::BadSignature;
        return;
    }
    std::memcpy(m_first + m_lineBytes, p, n);
    m_lineBytes += n;
}

void PointFileParser::EndSignature(bool atLineFeed) noexcept {
    std::size_t n = m_lineBytes;
    if (atLineFeed && n > 0 && m_first[n - 1] == '\r')
        --n;
    if (n != POINT_FILE_SIGNATURE.size() ||
        std::memcmp(m_first, POINT_FILE_SIGNATURE.data(), n) != 0) {
        m_status = ParseStatus::BadSignature;
        return;
    }
    m_inSignature = false;
    m_lineBytes = 0;
}

void PointFileParser::FeedLine(const char* p, const char* end) noexcept {
    if (p == end)
        return;
    m_lineBytes += static_cast<std::size_t>(end - p);
    m_lastByte = end[-1];
    if (!m_sawColon) {
        const void* colon = std::memchr(p, ':', static_cast<std::size_t>(end - p));
        if (!colon) {
            m_x.Feed(p, end);
            return;
        }
        m_x.Feed(p, static_cast<const char*>(colon));
        m_sawColon = true;
        p = static_cast<const char*>(colon) + 1;
    }
    m_y.Feed(p, end);
}

void PointFileParser::EndLine(bool atLineFeed) noexcept {
    const bool empty = m_lineBytes == 0 || (atLineFeed && m_lineBytes == 1 && m_lastByte == '\r');
    if (empty) {
        m_status = ParseStatus::Done;
        return;
    }
    if (!m_sawColon) {
        m_status = ParseStatus::NoCoord;
        return;
    }
    if (m_count >= m_capacity) {
        m_status = ParseStatus::TooManyPoints;
        return;
    }
    m_out[m_count++] = {static_cast<double>(m_x.Value()), static_cast<double>(m_y.Value()), false};
    if (!atLineFeed) {
        m_status = ParseStatus::Done;
        return;
    }
    m_lineBytes = 0;
    m_sawColon = false;
    m_x = IntField{};
    m_y = IntField{};
}

ParsedPoints ParsePointFile(std::string_view text, CurvePoint* out, int capacity) noexcept {
    PointFileParser parser(out, capacity);
    parser.Feed(text.data(), text.size());
    return {parser.Finish(), parser.Count()};
}
