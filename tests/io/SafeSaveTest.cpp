// SPDX-License-Identifier: MIT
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
#include "io/FileAccess.h"

namespace {

using Messages = std::vector<ShownMessage>;
using SafeSave = IoFixture;

void FillPolygon(CQuorvView& view, int n, double shift) {
    for (int i = 0; i < n; ++i)
        view.Model().m_points[i] = {shift + i % 1000, shift + i / 1000, false};
    view.Model().m_nPoints = n;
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
        points[k] = PointFileText(view.Model().m_points.get(), view.Model().m_nPoints);
        drawings[k] = PostScriptText(view.Model().m_points.get(), view.Model().m_nPoints,
                                     view.State().m_halfHeight);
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
                OnPointsSave(view);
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
    OnPointsSave(view);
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
            OnPointsSave(view);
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

std::string LinkTarget(const std::string& link) {
    char buf[4096];
    const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
    return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

// In a folder where anyone may put files and only owners may remove them
// (mode 1777, like /tmp), a symbolic link of another user is never followed:
// saving curve would otherwise overwrite whatever file of the saver the
// link under curve.ps points at. The links of the saver and of the folder's
// owner are followed, and elsewhere every link is, as before.
TEST_F(SafeSave, SymbolicLinkOfAnotherUserInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to make links of other users";
    constexpr uid_t kFolderOwner = 1234;
    const struct Case {
        const char* what;
        mode_t folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    } cases[] = {
        {"another user's link in a sticky world-writable folder", 01777, 0, kNobody, false},
        {"same, in a folder of a third user", 01777, kFolderOwner, kNobody, false},
        {"the saver's own link there", 01777, kFolderOwner, 0, true},
        {"the folder owner's link there", 01777, kFolderOwner, kFolderOwner, true},
        {"another user's link in a folder without the sticky bit", 0777, 0, kNobody, true},
        {"another user's link in a sticky folder others may not write", 01775, 0, kNobody, true},
    };
    SetPoints({{1, 2, false}, {3, 4, false}});
    const std::string victim = Path("victim");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string shared = Path("shared");
        std::filesystem::remove_all(shared);
        ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, 0), 0);
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        WriteBytes(victim, "victim");
        const std::string path = shared + "/curve";
        ASSERT_EQ(::symlink(victim.c_str(), (path + ".ps").c_str()), 0);
        ASSERT_EQ(::lchown((path + ".ps").c_str(), c.linkOwner, c.linkOwner), 0);
        host.answers = {path};
        host.messages.clear();
        host.titles.clear();

        OnPointsSave(view);

        EXPECT_EQ(LinkTarget(path + ".ps"), victim) << "the link itself stays";
        EXPECT_EQ(ReadBytes(path),
                  PointFileText(view.Model().m_points.get(), view.Model().m_nPoints));
        EXPECT_EQ(host.titles, std::vector<std::string>{"curve"});
        if (c.followed) {
            EXPECT_EQ(ReadBytes(victim).rfind("newpath", 0), 0u);
            EXPECT_EQ(host.messages.size(), 1u);
        } else {
            EXPECT_EQ(ReadBytes(victim), "victim");
            EXPECT_EQ(host.messages,
                      (Messages{{"cannot write file: " + path +
                                     ".ps\nthe symbolic link is another user's, in a folder "
                                     "open to all; it is not followed",
                                 MessageIcon::Error}}));
        }
    }
}

Outcome SaveText(const std::string& path, const std::string& text) {
    return SaveFileSafely(path,
                          [&](ByteSink& sink) { return sink.Write(text.data(), text.size()); });
}

// Links anywhere on the path are followed as the kernel follows them: in
// the folder part, inside a link's own target, and before a "..", which
// goes up from where the link led.
TEST_F(SafeSave, LinksInTheFolderPartAreFollowedAsTheKernelDoes) {
    std::filesystem::create_directories(Path("sub/inner"));
    WriteBytes(Path("file.txt"), "file");
    ASSERT_EQ(::symlink("sub/inner", Path("rel").c_str()), 0);
    ASSERT_EQ(::symlink(Path("sub").c_str(), Path("abs").c_str()), 0);
    ASSERT_EQ(::symlink("rel/w.txt", Path("hop").c_str()), 0);
    ASSERT_EQ(::symlink("gone", Path("nowhere").c_str()), 0);
    const struct {
        std::string path;
        std::string written; // where the bytes end up, or empty
        std::string reason;  // when refused
    } cases[] = {
        {"rel/w.txt", "sub/inner/w.txt", ""},
        {"abs/w.txt", "sub/w.txt", ""},
        {"rel/../up.txt", "sub/up.txt", ""},
        {"./sub/../sub//inner/./x.txt", "sub/inner/x.txt", ""},
        {"hop", "sub/inner/w.txt", ""}, // the file rel/w.txt made
        {Path("abs/inner/../y.txt"), "sub/y.txt", ""},
        {"nowhere/w.txt", "", "No such file or directory"},
        {"missing/w.txt", "", "No such file or directory"},
        {"file.txt/w.txt", "", "Not a directory"},
        {"file.txt/", "", "Not a directory"},
        {"rel/", "", "Is a directory"},
        {"new/", "", "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Outcome saved = SaveText(c.path, "new " + c.path);
        EXPECT_EQ(saved.ok, c.reason.empty());
        EXPECT_EQ(saved.reason, c.reason);
        if (!c.written.empty()) {
            EXPECT_EQ(ReadBytes(Path(c.written)), "new " + c.path);
        }
    }
    EXPECT_EQ(ReadBytes(Path("file.txt")), "file");
    EXPECT_EQ(LinkTarget(Path("hop")), "rel/w.txt");
}

// The rule on another user's links in a shared folder holds for every link
// on the path, not only the last: a folder link there is not followed either,
// whether it is named directly or reached through the saver's own links.
TEST_F(SafeSave, AnotherUsersFolderLinkInASharedFolderIsNotFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to make links of other users";
    ASSERT_EQ(::mkdir(Path("real").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(Path("stk").c_str(), 0700), 0);
    ASSERT_EQ(::chmod(Path("stk").c_str(), 01777), 0);
    const auto link = [&](const std::string& to, const std::string& name, uid_t owner) {
        ASSERT_EQ(::symlink(to.c_str(), Path(name).c_str()), 0);
        ASSERT_EQ(::lchown(Path(name).c_str(), owner, owner), 0);
    };
    link(Path("real"), "stk/dirlink", kNobody);
    link(Path("real"), "stk/mine", 0);
    link("stk/dirlink/w.txt", "hop", 0);
    link("stk/dirlink", "hopdir", 0);
    const std::string refused =
        "the symbolic link is another user's, in a folder open to all; it is not followed";
    const struct {
        const char* path;
        bool followed;
    } cases[] = {
        {"stk/dirlink/w.txt", false},
        {"hop", false},
        {"hopdir/w.txt", false},
        {"stk/mine/../real/../stk/dirlink/w.txt", false},
        {"stk/dirlink/../w.txt", false},
        {"stk/mine/w.txt", true},
        {"hopdir", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::filesystem::remove(Path("real/w.txt"));
        const Outcome saved = SaveText(c.path, "new");
        EXPECT_EQ(saved.ok, c.followed);
        EXPECT_EQ(saved.reason, c.followed ? "" : refused);
        EXPECT_EQ(std::filesystem::exists(Path("real/w.txt")), c.followed);
    }
    EXPECT_EQ(Listing(), (std::set<std::string>{"hop", "hopdir", "real", "stk"}));
}

// A link that cannot be followed is refused with the real reason.
TEST_F(SafeSave, BrokenSymbolicLinksAreReportedWithTheirReason) {
    SetPoints({{1, 2, false}});
    ASSERT_EQ(::symlink("loop.ps", Path("loop.ps").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", Path("dangling.ps").c_str()), 0);
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {"loop", "Too many levels of symbolic links"},
        {"dangling", "the symbolic link points nowhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(c.name);
        host.answers = {path};
        host.messages.clear();
        OnPointsSave(view);
        EXPECT_EQ(host.messages, (Messages{{"cannot write file: " + path + ".ps\n" + c.reason,
                                            MessageIcon::Error}}));
    }

    // A link into a folder the saver may not enter.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root, to save as another user";
    ASSERT_EQ(::mkdir(Path("locked").c_str(), 0700), 0);
    WriteBytes(Path("locked/hidden.ps"), "hidden");
    ASSERT_EQ(::symlink("locked/hidden.ps", Path("hidden.ps").c_str()), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    const std::string path = Path("hidden");
    AsNobody([&] {
        host.answers = {path};
        host.messages.clear();
        OnPointsSave(view);
        const Messages expected{
            {"cannot write file: " + path + ".ps\nPermission denied", MessageIcon::Error}};
        if (host.messages != expected)
            std::fprintf(stderr, "shown: %s\n", host.messages.at(0).text.c_str());
        return host.messages == expected;
    });
    EXPECT_EQ(ReadBytes(Path("locked/hidden.ps")), "hidden");
}

} // namespace
