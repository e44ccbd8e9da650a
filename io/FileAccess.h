// SPDX-License-Identifier: MIT
// Reading and writing the files of the point commands with POSIX calls: a
// save that replaces its target only once the new bytes are all on disk, and
// a load that reads a file in chunks.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "editor/Outcome.h"
#include "io/PointFile.h"

// Writes `path` through a temporary file in the same folder: `produce` writes
// the content into a file without a name, which is synced, named and renamed
// over `path`, and the folder synced. On any failure the temporary file goes
// and an existing `path` is left as it was. Only a regular file (or a
// symbolic link to one, which keeps pointing at the new file) that the user
// may write, or a name that does not exist yet, is ever replaced; the new
// file keeps the old one's owner, group and mode as far as the process may
// give them. Every link on the path, in its folder part too, is followed one
// by one, and never one of another user in a folder that anyone may write to
// and only owners may remove from.
Outcome SaveFileSafely(const std::string& path, const std::function<bool(ByteSink&)>& produce);

struct LoadResult {
    Outcome file;                              // opening or reading failed
    ParseStatus status = ParseStatus::Reading; // the parser's verdict when the file was read
    int count = 0;
};

// Parses the point file at `path` into out[0 .. capacity-1], reading it in
// chunks and stopping as soon as the outcome is known. Refuses anything but a
// regular file.
LoadResult LoadPointFile(const std::string& path, CurvePoint* out, int capacity);

// The last component of a path: the file's name shown in the title.
std::string FileNameOf(const std::string& path);

// Remembers the process's current directory and goes back to it when it
// goes out of scope, whatever path the command took.
class CurrentDirectoryGuard {
  public:
    CurrentDirectoryGuard();
    ~CurrentDirectoryGuard();
    CurrentDirectoryGuard(const CurrentDirectoryGuard&) = delete;
    CurrentDirectoryGuard& operator=(const CurrentDirectoryGuard&) = delete;

  private:
    std::string m_saved; // empty when it could not be read
};
