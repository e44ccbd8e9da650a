// SPDX-License-Identifier: MIT
// A random-event soak of the canvas view: seeded sequences of mouse messages,
// canvas commands and polygon set-ups (empty, tiny, closed, open, static-laden
// and at the capacity limits), with file dialogs answered by files the soak
// wrote and by damaged copies, checking the workspace's invariants after
// every event.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The polygons a soak can start from.
enum class SoakSetup {
    Empty,
    Tiny,        // 1 to 12 points, open or closed, some static
    Small,       // up to 300 points
    AddLimit,    // 999,998 or 999,999 points
    RefineLimit, // 500,000 or 500,001 points
    Sp3Overflow, // up to 500,000 points, so many static that sp3 would overflow
    FullArrays,  // 1,000,000 current and previous points
    Count
};

struct SoakOptions {
    std::uint64_t seed = 1;
    long long events = 10'000;
    // Where the soak writes its point files; a fresh folder under the
    // system's temporary directory when empty. Removed at the end.
    std::string tempDir;
    // Only this set-up when set; otherwise every set-up, the big ones rarely.
    bool fixedSetup = false;
    SoakSetup setup = SoakSetup::Empty;
};

struct SoakResult {
    long long events = 0;                   // events run, up to and including a failing one
    std::map<std::string, long long> kinds; // events run, by kind
    std::vector<std::string> failures;      // empty when every invariant held; stops at the first
    std::vector<std::string> trail;         // the events before a failure, oldest first
};

SoakResult RunSoak(const SoakOptions& options);
