// The point file reader: a push parser over pieces of input, so that a file
// is read in fixed-size chunks whatever its lines hold.
#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "editor/WorkerPool.h"
#include "io/PointFile.h"

namespace {

constexpr std::uint64_t kMagnitudeCap = std::uint64_t{1} << 31; // |INT_MIN|

// White space as the C locale's isspace sees it.
inline bool IsSpace(char c) noexcept {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The shape nearly every saved line has: "-?d{1,9}:-?d{1,9}" and its line end.
// Reads one such line at p and returns the position after its LF, or null
// when the line has any other shape (or does not end before `end`); such
// lines take the general path, which gives the same values for these.
inline bool SimpleInt(const char*& p, const char* end, int& value) noexcept {
    const char* q = p;
    const bool negative = q != end && *q == '-';
    q += negative;
    const char* const digits = q;
    int v = 0;
    auto isDigit = [](char c) { return static_cast<unsigned char>(c - '0') <= 9; };
    while (q != end && q - digits < 9 && isDigit(*q))
        v = v * 10 + (*q++ - '0');
    // Nine digits at most, so that v cannot overflow; longer numbers go the
    // general way.
    if (q == digits || (q != end && isDigit(*q)))
        return false;
    value = negative ? -v : v;
    p = q;
    return true;
}

// Reads "-?d{1,7}" at p on eight bytes at once (nine readable bytes needed
// at p): the number of bytes taken, 0 when there is no digit or more than
// seven.
inline int WideInt(const char* p, int& value) noexcept {
    const int negative = *p == '-';
    std::uint64_t w;
    std::memcpy(&w, p + negative, 8);
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0u;
    constexpr std::uint64_t kZeros = 0x3030303030303030u;
    // A byte is a digit when its high nibble is 3 before and after adding 6.
    // A carry out of a non-digit byte only reaches bytes after it.
    const std::uint64_t nonDigit =
        ((w & kHigh) ^ kZeros) | (((w + 0x0606060606060606u) & kHigh) ^ kZeros);
    const int n = nonDigit ? __builtin_ctzll(nonDigit) >> 3 : 8;
    if (n == 0 || n == 8)
        return 0;
    // Digits to the top bytes with zero digits below them, then pairs, quads
    // and halves combined.
    std::uint64_t v = (w - kZeros) << (8 * (8 - n));
    v = ((v & 0x0F0F0F0F0F0F0F0Fu) * 2561) >> 8;
    v = ((v & 0x00FF00FF00FF00FFu) * 6553601) >> 16;
    const int magnitude = static_cast<int>(((v & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32);
    value = negative ? -magnitude : magnitude;
    return negative + n;
}

// A line [b, e) (without its LF) of the simple shape, read with wide loads.
inline bool WideLine(const char* b, const char* e, int& x, int& y) noexcept {
    e -= e != b && e[-1] == '\r';
    const int nx = WideInt(b, x);
    if (nx == 0 || b[nx] != ':')
        return false;
    const char* q = b + nx + 1;
    const int ny = WideInt(q, y);
    return ny != 0 && q + ny == e;
}

#if defined(__SSE2__)
// The commonest line of all, "d{1,4}:d{1,4}" (canvas coordinates), with both
// numbers converted in one pass; 16 readable bytes needed at b.
inline bool ShortLine(const char* b, const char* e, int& x, int& y) noexcept {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
    const __m128i d = _mm_sub_epi8(v, _mm_set1_epi8('0'));
    const unsigned digits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d)));
    const unsigned colons =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(':'))));
    const int nx = __builtin_ctz(~digits);
    const int ny = __builtin_ctz(~(digits >> (nx + 1)));
    e -= e != b && e[-1] == '\r'; // an empty line may start the input
    if (nx == 0 || nx > 4 || ny == 0 || ny > 4 || !((colons >> nx) & 1) || b + nx + 1 + ny != e)
        return false;
    // Each number's digits to the top of a 32-bit lane, zero digits below
    // them; pairs and then quads combined in both lanes at once.
    std::uint32_t lx, ly;
    std::memcpy(&lx, b, 4);
    std::memcpy(&ly, b + nx + 1, 4);
    constexpr std::uint32_t kZeros = 0x30303030u;
    const std::uint64_t vx = static_cast<std::uint32_t>((lx - kZeros) << (8 * (4 - nx)));
    const std::uint64_t vy = static_cast<std::uint32_t>((ly - kZeros) << (8 * (4 - ny)));
    std::uint64_t w = vx | (vy << 32);
    w = ((w & 0x0F0F0F0F0F0F0F0Fu) * 2561) >> 8;
    w = ((w & 0x00FF00FF00FF00FFu) * 6553601) >> 16;
    x = static_cast<int>(w & 0xFFFF);
    y = static_cast<int>((w >> 32) & 0xFFFF);
    return true;
}
#endif

// Bit i set where block[i] is a line feed, for 64 bytes.
inline std::uint64_t LineFeedMask(const char* block) noexcept {
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    std::uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
        mask |= static_cast<std::uint64_t>(
                    static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf))))
                << (16 * i);
    }
    return mask;
#else
    std::uint64_t mask = 0;
    for (int i = 0; i < 64; ++i)
        mask |= static_cast<std::uint64_t>(block[i] == '\n') << i;
    return mask;
#endif
}

inline const char* SimpleLine(const char* p, const char* end, int& x, int& y) noexcept {
    if (!SimpleInt(p, end, x) || p == end || *p != ':')
        return nullptr;
    ++p;
    if (!SimpleInt(p, end, y))
        return nullptr;
    if (p != end && *p == '\r')
        ++p;
    if (p == end || *p != '\n')
        return nullptr;
    return p + 1;
}

} // namespace

template <class Record>
const char* BasicPointFileParser<Record>::FeedSimpleLines(const char* p, const char* end) noexcept {
    // Line feeds are found 64 bytes at a time, so that the lines of a block
    // are read independently of each other. The slack keeps the wide reads
    // of the block's last line inside the input.
    constexpr std::ptrdiff_t kBlock = 64, kSlack = 32;
    Record* const out = m_out;
    int count = m_count;
    while (end - p >= kBlock + kSlack) {
        std::uint64_t mask = LineFeedMask(p);
        if (mask == 0)
            break; // a long line: the general path reads it
        const char* line = p;
        do {
            const char* lf = p + __builtin_ctzll(mask);
            mask &= mask - 1;
            int x, y;
#if defined(__SSE2__)
            const bool simple = ShortLine(line, lf, x, y) || WideLine(line, lf, x, y);
#else
            const bool simple = WideLine(line, lf, x, y);
#endif
            if (!simple || count >= m_capacity) {
                m_count = count;
                return line;
            }
            StorePoint(out[count++], x, y);
            line = lf + 1;
        } while (mask);
        p = line;
    }
    // The last few lines of the input, byte by byte.
    int x = 0, y = 0;
    while (count < m_capacity) {
        const char* next = SimpleLine(p, end, x, y);
        if (!next)
            break;
        StorePoint(out[count++], x, y);
        p = next;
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
            const unsigned d = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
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

template <class Record>
bool BasicPointFileParser<Record>::Feed(const char* data, std::size_t size) noexcept {
    const char* p = data;
    const char* const end = data + size;
    while (p != end && m_status == ParseStatus::Reading) {
        if (!m_inSignature && m_lineBytes == 0) {
            // At the start of a line: whole lines of the usual shape directly,
            // the rest (and a point beyond the capacity) the general way.
            p = FeedSimpleLines(p, end);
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

template <class Record> ParseStatus BasicPointFileParser<Record>::Finish() noexcept {
    if (m_status == ParseStatus::Reading) {
        if (m_inSignature)
            EndSignature(false);
        if (m_status == ParseStatus::Reading)
            EndLine(false);
    }
    return m_status;
}

template <class Record>
void BasicPointFileParser<Record>::FeedSignature(const char* p, const char* end) noexcept {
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

template <class Record> void BasicPointFileParser<Record>::EndSignature(bool atLineFeed) noexcept {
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

template <class Record>
void BasicPointFileParser<Record>::FeedLine(const char* p, const char* end) noexcept {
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

template <class Record> void BasicPointFileParser<Record>::EndLine(bool atLineFeed) noexcept {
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
    StorePoint(m_out[m_count++], m_x.Value(), m_y.Value());
    if (!atLineFeed) {
        m_status = ParseStatus::Done;
        return;
    }
    m_lineBytes = 0;
    m_sawColon = false;
    m_x = IntField{};
    m_y = IntField{};
}

template class BasicPointFileParser<PointXY>;
template class BasicPointFileParser<CurvePoint>;

ParsedPoints ParsePointFile(std::string_view text, PointXY* out, int capacity) noexcept {
    PointFileParser parser(out, capacity);
    parser.Feed(text.data(), text.size());
    return {parser.Finish(), parser.Count()};
}

namespace {

// The line feeds in [p, end).
std::size_t CountLineFeeds(const char* p, const char* end) noexcept {
    std::size_t count = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        // Up to 255 blocks into byte counters, then summed into two words.
        __m128i counters = _mm_setzero_si128();
        const std::ptrdiff_t blocks = std::min<std::ptrdiff_t>((end - p) / 16, 255);
        for (std::ptrdiff_t i = 0; i < blocks; ++i, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            counters = _mm_sub_epi8(counters, _mm_cmpeq_epi8(v, lf));
        }
        const __m128i sums = _mm_sad_epu8(counters, _mm_setzero_si128());
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
                 static_cast<std::size_t>(_mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums)));
    }
#endif
    for (; p != end; ++p)
        count += *p == '\n';
    return count;
}

// Runs fn(0) .. fn(n-1): fn(0) in this thread, the others on the workers of
// the process's pool when `threads` (and in this thread when no worker takes
// them up), else in turn here.
template <class Fn> void RunAll(int n, bool threads, const Fn& fn) {
    if (n <= 0)
        return;
    if (!threads || n == 1) {
        for (int k = 0; k < n; ++k)
            fn(k);
        return;
    }
    TaskGroup group;
    const Fn* task = &fn;
    for (int k = 1; k < n; ++k)
        group.Run([task, k] { (*task)(k); });
    fn(0);
    group.Wait(true);
}

} // namespace

template <class Record>
ParsedPoints ParsePointFileInPieces(std::string_view text, Record* out, int capacity, int pieces,
                                    bool threads) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    BasicPointFileParser<Record> head(out, capacity);
    // An empty view may have no data pointer, which memchr must not be given.
    const void* firstLf = text.empty() ? nullptr : std::memchr(begin, '\n', text.size());
    if (pieces < 2 || !firstLf) {
        head.Feed(begin, text.size());
        return {head.Finish(), head.Count()};
    }
    // The signature line on its own; the point lines start after it.
    const char* const points = static_cast<const char*>(firstLf) + 1;
    if (!head.Feed(begin, static_cast<std::size_t>(points - begin)) || points == end)
        return {head.Finish(), head.Count()};

    // Runs of whole lines: each but the last ends with a line feed.
    struct Run {
        const char* begin;
        const char* end;
        std::size_t lines = 0; // line feeds in the run
        int offset = 0;        // where its first point goes
        ParseStatus status = ParseStatus::Reading;
        int count = 0;
    };
    std::vector<Run> runs;
    const std::size_t length = static_cast<std::size_t>(end - points);
    const char* from = points;
    for (int k = 1; k <= pieces && from != end; ++k) {
        const char* to = end;
        if (k < pieces) {
            const char* target = std::max(from, points + length / static_cast<std::size_t>(pieces) *
                                                             static_cast<std::size_t>(k));
            const void* lf = std::memchr(target, '\n', static_cast<std::size_t>(end - target));
            to = lf ? static_cast<const char*>(lf) + 1 : end;
        }
        runs.push_back({from, to});
        from = to;
    }
    const int n = static_cast<int>(runs.size());

    RunAll(n - 1, threads,
           [&runs](int k) { runs[k].lines = CountLineFeeds(runs[k].begin, runs[k].end); });
    // Every line of a run before the last ends in a line feed and, unless the
    // points end there or fail, gives one point.
    std::size_t offset = 0;
    for (Run& r : runs) {
        r.offset =
            static_cast<int>(std::min<std::size_t>(offset, static_cast<std::size_t>(capacity)));
        offset += r.lines;
    }
    RunAll(n, threads, [&runs, out, capacity, n](int k) {
        Run& r = runs[k];
        BasicPointFileParser<Record> parser(out + r.offset, capacity - r.offset);
        parser.StartAtPointLines();
        parser.Feed(r.begin, static_cast<std::size_t>(r.end - r.begin));
        r.status = k == n - 1 ? parser.Finish() : parser.Status();
        r.count = parser.Count();
    });
    // The first run that did not read all its lines as points decides.
    for (const Run& r : runs)
        if (r.status != ParseStatus::Reading || &r == &runs.back())
            return {r.status, r.offset + r.count};
    return {ParseStatus::Reading, 0}; // not reached: the last run has finished
}

template ParsedPoints ParsePointFileInPieces<PointXY>(std::string_view, PointXY*, int, int, bool);
template ParsedPoints ParsePointFileInPieces<CurvePoint>(std::string_view, CurvePoint*, int, int,
                                                         bool);
