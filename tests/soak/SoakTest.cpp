// SPDX-License-Identifier: MIT
// Short soak runs for CTest: a few seeds over the whole mix of set-ups, and
// every limit set-up on its own so that each run reaches it.
#include <gtest/gtest.h>

#include <sstream>

#include "Soak.h"

namespace {
std::string Describe(const SoakResult& r) {
    std::ostringstream os;
    for (const std::string& f : r.failures)
        os << f << "\n";
    os << "last events:\n";
    for (const std::string& t : r.trail)
        os << "  " << t << "\n";
    return os.str();
}
} // namespace

TEST(Soak, RandomMixHoldsTheInvariants) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SoakOptions opt;
        opt.seed = seed;
        opt.events = 4000;
        const SoakResult r = RunSoak(opt);
        EXPECT_TRUE(r.failures.empty()) << Describe(r);
        EXPECT_EQ(r.events, opt.events);
        // Every step ran on every small count first, then the mix reached
        // the mouse and the steps.
        EXPECT_EQ(r.kinds.at("sweep"), 13 * 2 * 3 * 6);
        EXPECT_GT(r.kinds.count("rclick"), 0u);
        EXPECT_GT(r.kinds.count("ID_SCHEME_SP3_REVERSE"), 0u);
    }
}

TEST(Soak, LimitSetUpsHoldTheInvariants) {
    const SoakSetup setups[] = {SoakSetup::Tiny, SoakSetup::AddLimit, SoakSetup::RefineLimit,
                                SoakSetup::Sp3Overflow, SoakSetup::FullArrays};
    for (SoakSetup s : setups) {
        SoakOptions opt;
        opt.seed = 100 + static_cast<int>(s);
        opt.events = s == SoakSetup::Tiny ? 3000 : 40;
        opt.fixedSetup = true;
        opt.setup = s;
        const SoakResult r = RunSoak(opt);
        EXPECT_TRUE(r.failures.empty()) << "set-up " << static_cast<int>(s) << "\n" << Describe(r);
    }
}
