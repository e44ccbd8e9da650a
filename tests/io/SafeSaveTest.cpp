// What a save leaves when it is killed, and what it does to the file it
// replaces: its owner and mode, and the symbolic links on the way to it.
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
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

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

// Runs `body` in a child process as the user nobody, and expects it to
// exit with 0.
void AsNobody(const std::function<bool()>& body) {
    const auto run = [&] {
        if (::setgid(kNogroup) != 0 || ::setgroups(0, nullptr) != 0 || ::setuid(kNobody) != 0)
            ::_exit(2);
        ::_exit(body() ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

// A save replaces the file with a new one that keeps the old owner, group
// and mode where the saver may give them; where it may not, the new file is
// the saver's and loses the set-user-id and set-group-id bits, which would
// otherwise hand the old owner's rights to the new content.
TEST_F(SafeSave, ReplacedFileKeepsOwnerAndModeOrDropsTheSetIdBits) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to make files of another user";
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    const struct Case {
        const char* what;
        bool asNobody;    // saved by nobody, else by root
        gid_t group;      // the old file's group (its owner is nobody)
        mode_t mode;      // the old file's mode
        gid_t savedGroup; // what the saved file has
        mode_t savedMode;
    } cases[] = {
        {"root keeps a set-user-id file as it was", false, kNogroup, 04755, kNogroup, 04755},
        {"root keeps a set-group-id file as it was", false, kNogroup, 02775, kNogroup, 02775},
        {"nobody may not keep group root: set-group-id goes", true, 0, 02775, kNogroup, 0775},
        {"nobody may not keep group root: set-user-id goes", true, 0, 04755, kNogroup, 0755},
        {"nobody keeps its own file, bits and all", true, kNogroup, 06755, kNogroup, 06755},
    };
    SetPoints({{1, 2, false}, {3, 4, false}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Path("curve");
        for (const std::string& p : {path, path + ".ps"}) {
            WriteBytes(p, "old");
            ASSERT_EQ(::chown(p.c_str(), kNobody, c.group), 0);
            ASSERT_EQ(::chmod(p.c_str(), c.mode), 0);
        }
        const auto save = [&] {
            host.answers = {path};
            host.messages.clear();
            view.OnPointsSave();
            bool ok =
                host.messages.size() == 1 && host.messages[0].icon == MessageIcon::Information;
            for (const std::string& p : {path, path + ".ps"}) {
                struct stat st {};
                const bool statted = ::stat(p.c_str(), &st) == 0;
                const bool right = statted && ReadBytes(p) != "old" && st.st_uid == kNobody &&
                                   st.st_gid == c.savedGroup && (st.st_mode & 07777) == c.savedMode;
                if (!right)
                    std::fprintf(stderr, "%s is %u:%u %o\n", p.c_str(), st.st_uid, st.st_gid,
                                 st.st_mode & 07777);
                ok = ok && right;
            }
            return ok;
        };
        if (c.asNobody)
            AsNobody(save);
        else
            EXPECT_TRUE(save());
    }
}

} // namespace
