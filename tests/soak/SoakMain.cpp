// SPDX-License-Identifier: MIT
// The long soak: quorv_soak [--events N] [--seed S] runs N random events
// (a million by default) and prints what ran and the first broken invariant.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Soak.h"

int main(int argc, char** argv) {
    SoakOptions opt;
    opt.events = 1'000'000;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--events") == 0)
            opt.events = std::atoll(argv[i + 1]);
        else if (std::strcmp(argv[i], "--seed") == 0)
            opt.seed = std::strtoull(argv[i + 1], nullptr, 10);
        else {
            std::fprintf(stderr, "usage: quorv_soak [--events N] [--seed S]\n");
            return 2;
        }
    }
    const SoakResult r = RunSoak(opt);
    std::printf("seed %llu: %lld events\n", static_cast<unsigned long long>(opt.seed), r.events);
    for (const auto& [kind, count] : r.kinds)
        std::printf("  %-28s %lld\n", kind.c_str(), count);
    if (r.failures.empty()) {
        std::printf("every invariant held\n");
        return 0;
    }
    for (const std::string& f : r.failures)
        std::printf("FAILED: %s\n", f.c_str());
    std::printf("last events:\n");
    for (const std::string& t : r.trail)
        std::printf("  %s\n", t.c_str());
    return 1;
}
