// SPDX-License-Identifier: MIT
// How every operation that can fail hands back what happened: ok, or why not,
// in words that go into a message as they stand.
#pragma once

#include <string>
#include <utility>

struct Outcome {
    bool ok = true;
    std::string reason; // e.g. "No space left on device"; empty when ok

    static Outcome Failure(std::string why) { return {false, std::move(why)}; }
};
