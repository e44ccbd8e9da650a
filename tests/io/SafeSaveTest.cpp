// What a save leaves when it is killed, and what it does to the file it
// replaces: its owner and mode, and the symbolic links on the way to it.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <random>
#include <thread>

#include "IoFixture.h"

namespace {

using Messages = std::vector<ShownMessage>;
using SafeSave = IoFixture;

void FillPolygon(CQuorvView& view, int n, double shift) {
    for (int i = 0; i < n; ++i)
        view.m_points[i] = {shift + i % 1000, shift + i / 1000, false};
    view.m_nPoints = n;
}

// A child saves two polygons in turn, over and over, and is killed at a
// random moment, many times: the files always hold one whole save or the
// other, and no temporary files pile up in the folder.
TEST_F(SafeSave, KillAtAnyMomentLeavesOldOrNewAndNoTemporaryFile) {
    const std::string path = Path("curve");
    constexpr int kSizes[2] = {150'000, 100'000};
    std::string points[2], drawings[2];
    for (int k = 0; k < 2; ++k) {
        FillPolygon(view, kSizes[k], 100.0 * k);
        points[k] = PointFileText(view.m_points.get(), view.m_nPoints);
        drawings[k] = PostScriptText(view.m_points.get(), view.m_nPoints, view.m_halfHeight);
        WriteBytes(k == 0 ? path : path + ".ps", k == 0 ? points[0] : drawings[0]);
    }

    std::mt19937 rng(12345);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    int kills = 0;
    while (std::chrono::steady_clock::now() < until || kills < 20) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int k = 0;; k ^= 1) {
                FillPolygon(view, kSizes[k], 100.0 * k);
                host.answers = {path};
                host.messages.clear();
                view.OnPointsSave();
            }
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60'000)(rng)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ++kills;

        const std::string p = ReadBytes(path), ps = ReadBytes(path + ".ps");
        ASSERT_TRUE(p == points[0] || p == points[1])
            << "kill " << kills << ": torn point file of " << p.size() << " bytes";
        ASSERT_TRUE(ps == drawings[0] || ps == drawings[1])
            << "kill " << kills << ": torn drawing of " << ps.size() << " bytes";
        // A kill between naming the new file and renaming it (two system
        // calls) leaves it; the next save in the folder removes it, so there
        // is never more than the one.
        std::set<std::string> names = Listing();
        const auto temporaries =
            std::erase_if(names, [](const std::string& n) { return n.rfind(".quorv-", 0) == 0; });
        ASSERT_EQ(names, (std::set<std::string>{"curve", "curve.ps"})) << "kill " << kills;
        ASSERT_LE(temporaries, 1u) << "kill " << kills;
    }
    host.answers = {path};
    view.OnPointsSave();
    EXPECT_EQ(Listing(), (std::set<std::string>{"curve", "curve.ps"}));
}

} // namespace
