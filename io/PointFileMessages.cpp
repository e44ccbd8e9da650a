// SPDX-License-Identifier: MIT
// The failure texts of the point commands.
#include "io/PointFileMessages.h"

namespace {

// Nothing is put between `what` and `path`, so `what` must end in its own colon and space. No line
// break follows the reason; OnPointsSave adds one when it joins two failures.
std::string FileError(const char* what, const std::string& path, const std::string& reason) {
    return std::string(what) + path + "\n" + reason;
}

} // namespace

std::string ReadFailureMessage(const std::string& path, const std::string& reason) {
    return FileError("cannot read file: ", path, reason);
}

std::string WriteFailureMessage(const std::string& path, const std::string& reason) {
    return FileError("cannot write file: ", path, reason);
}

const char* ParseFailureMessage(ParseStatus status) noexcept {
    switch (status) {
    case ParseStatus::Done:
        break;
    case ParseStatus::BadSignature:
        return "wrong file format";
    case ParseStatus::NoCoord:
        return "wrong file format - no coord";
    case ParseStatus::TooManyPoints:
    // Finish never returns Reading, since EndLine(false) always settles the status. The limit is
    // literal text here and does not follow the parser's capacity.
    case ParseStatus::Reading:
        return "wrong file format - more than 1000000 points";
    }
    return "";
}
