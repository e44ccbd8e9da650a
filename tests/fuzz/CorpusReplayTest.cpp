// SPDX-License-Identifier: MIT
// Replays every input the fuzzer kept through the same checks, in the normal
// and the sanitizer builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "PointFileCheck.h"

TEST(FuzzCorpusReplay, EveryKeptInputPassesTheChecks) {
    const std::filesystem::path dir = QUORV_FUZZ_CORPUS;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(
            CheckPointFileInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
            "")
            << entry.path().filename();
        ++replayed;
    }
    // An empty or missing corpus would make this test pass without checking anything.
    EXPECT_GT(replayed, 10);
}
