// SPDX-License-Identifier: MIT
// libFuzzer entry point for the point file parser.
#include <cstdio>
#include <cstdlib>

#include "PointFileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string failure = CheckPointFileInput(data, size);
    if (!failure.empty()) {
        std::fprintf(stderr, "point file check failed: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
