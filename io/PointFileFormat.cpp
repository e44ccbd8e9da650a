// SPDX-License-Identifier: MIT
// Formatting of the point file and the PostScript drawing: into one fixed
// buffer with std::to_chars, handed to the sink whenever it fills.
#include <algorithm>
#include <charconv>
#include <cstring>

#include "editor/CurvePoint.h"
#include "io/PointFile.h"

namespace {

// Collects output in a fixed buffer and passes it on in large writes.
class ChunkWriter {
  public:
    explicit ChunkWriter(ByteSink& sink) : m_sink(sink) {}

    // Room for one formatted line: two 20-digit numbers and the words.
    static constexpr std::size_t kLineRoom = 64;

    char* Reserve() {
        if (sizeof m_buffer - m_used < kLineRoom)
            Flush();
        return m_buffer + m_used;
    }
    void Commit(char* end) { m_used = static_cast<std::size_t>(end - m_buffer); }
    void Append(std::string_view text) {
        while (!text.empty()) {
            if (m_used == sizeof m_buffer)
                Flush();
            const std::size_t n = std::min(text.size(), sizeof m_buffer - m_used);
            std::memcpy(m_buffer + m_used, text.data(), n);
            m_used += n;
            text.remove_prefix(n);
        }
    }
    bool Flush() {
        if (m_ok && m_used > 0)
            m_ok = m_sink.Write(m_buffer, m_used);
        m_used = 0;
        return m_ok;
    }
    bool Ok() const { return m_ok; }

  private:
    ByteSink& m_sink;
    std::size_t m_used = 0;
    bool m_ok = true;
    char m_buffer[1 << 16];
};

char* Put(char* p, int v) {
    return std::to_chars(p, p + 24, v).ptr;
}
char* Put(char* p, long long v) {
    return std::to_chars(p, p + 24, v).ptr;
}

char* Put(char* p, std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

} // namespace

bool WritePointFile(const CurvePoint* points, int count, ByteSink& sink) {
    ChunkWriter out(sink);
    out.Append(POINT_FILE_SIGNATURE);
    for (int i = 0; i < count && out.Ok(); ++i) {
        const PixelPos t = ToPixel(points[i]);
        char* p = out.Reserve();
        p = Put(p, "\r\n");
        p = Put(p, t.x);
        *p++ = ':';
        p = Put(p, t.y);
        out.Commit(p);
    }
    return out.Flush();
}

bool WritePostScript(const CurvePoint* points, int count, float halfHeight, ByteSink& sink) {
    // 64-bit arithmetic: yMax + yMin - ty stays exact for every int ty.
    long long yMin = 2LL * TruncToInt(halfHeight);
    long long yMax = 0;
    for (int i = 0; i < count; ++i) {
        const long long ty = TruncToInt(points[i].y);
        yMin = std::min(yMin, ty);
        yMax = std::max(yMax, ty);
    }
    ChunkWriter out(sink);
    out.Append("newpath\r\n");
    for (int i = 0; i < count && out.Ok(); ++i) {
        const PixelPos t = ToPixel(points[i]);
        char* p = out.Reserve();
        p = Put(p, t.x);
        *p++ = ' ';
        p = Put(p, yMax + yMin - t.y);
        p = Put(p, i == 0 ? " moveto\r\n" : " lineto\r\n");
        out.Commit(p);
    }
    out.Append("closepath\r\nstroke\r\nshowpage");
    return out.Flush();
}

std::string PointFileText(const CurvePoint* points, int count) {
    StringSink sink;
    WritePointFile(points, count, sink);
    return std::move(sink.text);
}

std::string PostScriptText(const CurvePoint* points, int count, float halfHeight) {
    StringSink sink;
    WritePostScript(points, count, halfHeight, sink);
    return std::move(sink.text);
}
