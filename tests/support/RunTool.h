// SPDX-License-Identifier: MIT
// For tests that check a file with an outside tool (pdftoppm, qpdf, ...).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

// Runs a shell command line; its exit status, and its output (standard
// output and error) in `out`.
inline int RunTool(const std::string& command, std::string* out = nullptr) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return -1;
    std::string text;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe))
        text.append(buf, n);
    const int status = ::pclose(pipe);
    if (out)
        *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
