// SPDX-License-Identifier: MIT
// The point file and the PostScript drawing as pure functions: formatting a
// polygon into bytes, and a push parser that reads a point file in pieces of
// any size with bounded memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/CurvePoint.h"

// First line of every point file.
inline constexpr std::string_view POINT_FILE_SIGNATURE =
    "[velkmarin.eilute.BUTINAI.turi.buti.faile]";

// Receives formatted bytes in chunks; false stops the formatting (a failed write).
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    virtual bool Write(const char* data, std::size_t size) = 0;
};

// A sink that collects everything in memory.
class StringSink final : public ByteSink {
  public:
    std::string text;
    bool Write(const char* data, std::size_t size) override {
        text.append(data, size);
        return true;
    }
};

// The signature and one "x:y" line per point (coordinates truncated toward
// zero), CR LF between lines and none after the last. False when the sink
// refused a write.
bool WritePointFile(const CurvePoint* points, int count, ByteSink& sink);

// The PostScript drawing of the polygon as one closed path, y mirrored within
// the polygon's vertical extent and the canvas height 2 * trunc(halfHeight).
bool WritePostScript(const CurvePoint* points, int count, float halfHeight, ByteSink& sink);

std::string PointFileText(const CurvePoint* points, int count);
std::string PostScriptText(const CurvePoint* points, int count, float halfHeight);

// Reads one "%d" field the way sscanf does: white space skipped, an optional
// sign, then decimal digits; whatever follows is ignored, no digits gives 0.
// Values beyond the int range are clamped to it. Fed in pieces, so a field
// may be split anywhere.
class IntField {
  public:
    void Feed(const char* p, const char* end) noexcept;
    int Value() const noexcept;

  private:
    enum : std::uint8_t { kSpace, kDigits, kDone };
    std::uint8_t m_phase = kSpace;
    bool m_negative = false;
    std::uint64_t m_magnitude = 0; // saturates at 2^31
};

enum class ParseStatus {
    Reading,      // more input is wanted
    Done,         // the file parsed; `Count()` points were stored
    BadSignature, // the first line is not the signature
    NoCoord,      // a point line without ':'
    TooManyPoints // more point lines than the output can hold
};

// Parses a point file pushed to it in pieces. Points go to out[0 .. capacity-1]
// as they are read, as polygon records that are not static; the caller keeps
// them only when the status is Done. Lines end in LF, a CR right before the
// LF is dropped; the first empty line ends the points. Memory use does not
// depend on the length of a line.
class PointFileParser {
  public:
    PointFileParser(CurvePoint* out, int capacity) noexcept : m_out(out), m_capacity(capacity) {}

    // Consumes input; returns false once the outcome is decided, after which
    // further input is ignored.
    bool Feed(const char* data, std::size_t size) noexcept;
    // End of the input: settles the last line.
    ParseStatus Finish() noexcept;

    ParseStatus Status() const noexcept { return m_status; }
    int Count() const noexcept { return m_count; }

  private:
    const char* FeedPlainLines(const char* p, const char* end) noexcept;
    void FeedSignature(const char* p, const char* end) noexcept;
    void FeedLine(const char* p, const char* end) noexcept;
    void EndSignature(bool atLineFeed) noexcept;
    void EndLine(bool atLineFeed) noexcept;

    CurvePoint* m_out;
    int m_capacity;
    int m_count = 0;
    ParseStatus m_status = ParseStatus::Reading;
    bool m_inSignature = true;

    // The line being read by the general reader.
    std::size_t m_lineBytes = 0;
    char m_lastByte = 0;
    bool m_sawColon = false;
    IntField m_x;
    IntField m_y;
    // Enough of the first line to compare it with the signature and its CR.
    char m_first[POINT_FILE_SIGNATURE.size() + 1] = {};
};

// Parses a whole point file held in memory.
struct ParsedPoints {
    ParseStatus status;
    int count;
};
ParsedPoints ParsePointFile(std::string_view text, CurvePoint* out, int capacity) noexcept;
