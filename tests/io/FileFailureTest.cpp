// SPDX-License-Identifier: MIT
// Every way a file can fail the user: a message that says what went wrong,
// the polygon on screen kept, and no existing file lost.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <random>

#include "IoFixture.h"

namespace {

using Messages = std::vector<ShownMessage>;
using FileFailures = IoFixture;

// The mixed static flags and the fraction in 30.5 make a replaced, truncated or reparsed polygon
// differ from this one.
const std::vector<CurvePoint> kPolygon = {{10, 20, true}, {30.5, 40, false}, {50, 60, true}};

std::string PointLines(int n) {
    std::string text = kSignature;
    text.reserve(text.size() + static_cast<std::size_t>(n) * 8);
    for (int i = 0; i < n; ++i)
        text += "\r\n" + std::to_string(i % 1000) + ":7";
    return text;
}

TEST_F(FileFailures, LoadFailuresKeepThePolygon) {
    const struct {
        const char* name;
        // Runs inside the loop, so each case creates its file just before its own load. It gets
        // the fixture as a plain IoFixture, through which only public members such as Path can be
        // called.
        std::function<std::string(const IoFixture&)> make; // gives the path the dialog returns
        // Gets the same path, because messages about an unreadable file quote it while those about
        // a wrong format do not.
        std::function<std::string(const std::string&)> message;
    } cases[] = {
        {"file removed after the dialog", [](const IoFixture& f) { return f.Path("gone"); },
         [](const std::string& p) {
             return "cannot read file: " + p + "\nNo such file or directory";
         }},
        {"a folder chosen",
         [](const IoFixture& f) {
             // EXPECT rather than ASSERT: a failing ASSERT returns without a value, which a lambda
             // returning a string cannot do.
             EXPECT_EQ(::mkdir(f.Path("sub").c_str(), 0755), 0);
             return f.Path("sub");
         },
         [](const std::string& p) { return "cannot read file: " + p + "\nIs a directory"; }},
        {"a FIFO chosen (must not wait for a writer)",
         [](const IoFixture& f) {
             // Nobody opens the other end, so a plain blocking open for reading would hang the
             // test here instead of failing it.
             EXPECT_EQ(::mkfifo(f.Path("fifo").c_str(), 0644), 0);
             return f.Path("fifo");
         },
         [](const std::string& p) { return "cannot read file: " + p + "\nnot a regular file"; }},
        {"random bytes",
         [](const IoFixture& f) {
             // The fixed seed gives the same bytes on every run, so a failure can be repeated.
             std::mt19937 rng(7);
             std::string bytes(65536, '\0');
             for (char& c : bytes)
                 c = static_cast<char>(rng());
             WriteBytes(f.Path("random"), bytes);
             return f.Path("random");
         },
         [](const std::string&) { return std::string("wrong file format"); }},
        {"empty file",
         [](const IoFixture& f) {
             WriteBytes(f.Path("empty"), "");
             return f.Path("empty");
         },
         [](const std::string&) { return std::string("wrong file format"); }},
        {"a line without ':' after many good ones",
         [](const IoFixture& f) {
             // The fault comes after 5000 valid points and before another valid line. Points
             // already read must not reach the view, and the line after the fault must not rescue
             // the load.
             WriteBytes(f.Path("half"), PointLines(5000) + "\r\n12 34\r\n5:6");
             return f.Path("half");
         },
         [](const std::string&) { return std::string("wrong file format - no coord"); }},
        {"more than 1,000,000 point lines",
         [](const IoFixture& f) {
             WriteBytes(f.Path("big"), PointLines(1'000'001));
             return f.Path("big");
         },
         [](const std::string&) {
             return std::string("wrong file format - more than 1000000 points");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, since a failed load still clears the static flags. The host is
        // shared by all cases too, so its messages and repaint count start afresh.
        SetPoints(kPolygon);
        host.messages.clear();
        host.repaints = 0;
        const std::string path = c.make(*this);
        host.answers = {path};

        OnPointsLoad(view);

        EXPECT_EQ(host.messages, (Messages{{c.message(path), MessageIcon::Error}}));
        // Coordinates and count survive the failure, but the static flags do not. That is why one
        // repaint is expected below even though nothing was loaded.
        EXPECT_TRUE(SamePolygon(Points(), WithoutStatic(kPolygon)));
        EXPECT_TRUE(host.titles.empty());
        EXPECT_EQ(host.repaints, 1);
        // The dialog moved the process to "/", so this holds only if the command went back on its
        // error path as well.
        EXPECT_EQ(CurrentDir(), dir);
    }
}

TEST_F(FileFailures, ExactlyAMillionPointsLoad) {
    // The largest count accepted: one line more is the failing case of the test above.
    WriteBytes(Path("full"), PointLines(1'000'000));
    host.answers = {Path("full")};
    OnPointsLoad(view);
    EXPECT_EQ(host.messages, (Messages{{"loaded successfully", MessageIcon::Information}}));
    // ASSERT, so that the last slot is looked at only if it was filled. Its index 999,999 wraps to
    // x = 999.
    ASSERT_EQ(view.Model().m_nPoints, 1'000'000);
    EXPECT_EQ(view.Model().m_points[999'999], (CurvePoint{999, 7, false}));
}

// On Linux ru_maxrss is in KiB and is the highest value the process has reached. It never falls,
// so callers compare two readings.
long PeakRssKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A point line of a gigabyte, made as a sparse file so that it costs no disk:
// it must be read piece by piece, never held whole.
TEST_F(FileFailures, GigabyteLineIsStreamed) {
    const std::string path = Path("huge");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string head = kSignature + "\r\n7:";
    const std::string tail = "\r\n3:4";
    const off_t gap = off_t{1} << 30;
    ASSERT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
    // Writes at an absolute offset of 1 GiB, far past the end of the head. The hole between them
    // reads as NUL bytes, which makes it part of the line that began with "7:".
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), gap), static_cast<ssize_t>(tail.size()));
    ASSERT_EQ(::close(fd), 0);

    const long before = PeakRssKiB();
    host.answers = {path};
    OnPointsLoad(view);

    // The line is "7:" and a gigabyte of NUL bytes: y has no digits and reads 0.
    EXPECT_TRUE(SamePolygon(Points(), {{7, 0, false}, {3, 4, false}}));
    EXPECT_EQ(host.messages, (Messages{{"loaded successfully", MessageIcon::Information}}));
    // Holding the line whole would take about 1024 MiB, four times this bound, so the margin
    // leaves room for ordinary buffers.
    EXPECT_LT(PeakRssKiB() - before, 256 * 1024) << "peak memory grew by more than 256 MiB";
}

// Both files of a save that cannot be written: one message naming both, no
// success message, the title kept, and nothing left behind.
void ExpectSaveFailed(const RecordingHost& host, const std::string& path,
                      const std::string& reason) {
    // The points file comes first and its ".ps" second, both with the same reason. Comparing the
    // whole list also rules out a second message.
    EXPECT_EQ(host.messages, (Messages{{"cannot write file: " + path + "\n" + reason +
                                            "\ncannot write file: " + path + ".ps\n" + reason,
                                        MessageIcon::Error}}));
    EXPECT_TRUE(host.titles.empty());
}

TEST_F(FileFailures, SaveIntoAMissingFolder) {
    SetPoints(kPolygon);
    const std::string path = Path("no/such/folder/curve");
    host.answers = {path};
    OnPointsSave(view);
    ExpectSaveFailed(host, path, "No such file or directory");
    // Even the first missing level, "no", would show up here, so a save must not create folders on
    // its way.
    EXPECT_TRUE(Listing().empty());
    EXPECT_EQ(CurrentDir(), dir);
}

TEST_F(FileFailures, SaveNeverReplacesAFolderOrAFifo) {
    ASSERT_EQ(::mkdir(Path("sub").c_str(), 0755), 0);
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
    SetPoints(kPolygon);
    // One answer for each of the two saves, in this order; their messages add up in the host and
    // are compared together at the end.
    host.answers = {Path("sub"), Path("fifo")};

    OnPointsSave(view);
    OnPointsSave(view);

    // lstat describes the entry itself, so a link put in its place would not pass for the folder
    // or the FIFO.
    struct stat st {};
    ASSERT_EQ(::lstat(Path("sub").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    ASSERT_EQ(::lstat(Path("fifo").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // The drawings beside them are ordinary new files and are written.
    EXPECT_EQ(Listing(), (std::set<std::string>{"sub", "sub.ps", "fifo", "fifo.ps"}));
    // Only the points file is named, since its drawing was written. Half a success still gives no
    // success message and no title.
    EXPECT_EQ(host.messages, (Messages{{"cannot write file: " + Path("sub") + "\nIs a directory",
                                        MessageIcon::Error},
                                       {"cannot write file: " + Path("fifo") +
                                            "\nnot a regular file; it is left as it is",
                                        MessageIcon::Error}}));
    EXPECT_TRUE(host.titles.empty());
}

// A file its owner may not write keeps its bytes, as it would if it were
// opened for writing in place; the drawing beside it is still written. Run
// in a child process under an ordinary user, since root may write anything.
TEST_F(FileFailures, SaveLeavesAFileTheUserMayNotWrite) {
    const std::string path = Path("curve");
    const std::string oldPoints = kSignature + "\r\n1:2";
    WriteBytes(path, oldPoints);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // mkdtemp gives the folder mode 0700, which would shut out the other user. Opened to all, it
    // lets the drawing be created and would also permit replacing "curve" by a rename, so only
    // respect for the file's own mode keeps the old bytes.
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    SetPoints(kPolygon);
    host.answers = {path};

    const auto saveAsUser = [&] {
        // The group goes first, because after setuid the process may no longer change it. Exit
        // code 2 tells a failed switch from a failed check, which gives 1.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(2);
        OnPointsSave(view);
        const Messages expected{
            {"cannot write file: " + path + "\nPermission denied", MessageIcon::Error}};
        // The results are gathered as flags because an EXPECT that fails in the child is not
        // counted in the parent; only the exit code and stderr get across.
        const bool kept = ReadBytes(path) == oldPoints;
        const bool drawn = ReadBytes(path + ".ps").rfind("newpath\r\n10 ", 0) == 0;
        const bool told = host.messages == expected && host.titles.empty();
        std::fprintf(stderr, "kept %d drawn %d told %d\n", kept, drawn, told);
        ::_exit(kept && drawn && told ? 0 : 1);
    };
    EXPECT_EXIT(saveAsUser(), ::testing::ExitedWithCode(0), "");
}

// A polygon whose files are far larger than the room left.
void SetLargePolygon(CQuorvView& view) {
    // The shortest point line, "1000:2000" with its CR LF, is 11 bytes, so the points file alone
    // exceeds 220,000 bytes.
    for (int i = 0; i < 20000; ++i)
        view.Model().m_points[i] = {1000.0 + i, 2000.0 + i, false};
    view.Model().m_nPoints = 20000;
}

TEST_F(FileFailures, FullDiskKeepsTheOldFilesByteForByte) {
    const std::string mnt = Path("mnt");
    ASSERT_EQ(::mkdir(mnt.c_str(), 0755), 0);
    // Mounting needs privileges that many test runs lack, so a refusal skips the test instead of
    // failing it.
    if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                     << "); the file size limit test covers a failing write";
    // Unmounts on every way out of the test, a failed ASSERT included, and before TearDown removes
    // the scratch folder.
    struct Unmount {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{mnt};

    const std::string path = mnt + "/curve";
    const std::string oldPoints = kSignature + "\r\n1:2";
    const std::string oldPs = "newpath\r\n1 2 moveto\r\nclosepath\r\nstroke\r\nshowpage";
    // The old files must be written before the filler takes the remaining room.
    WriteBytes(path, oldPoints);
    WriteBytes(path + ".ps", oldPs);
    {
        // Fill what is left.
        std::ofstream filler(mnt + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        // 64 blocks of 4 KiB are 256 KiB, four times the disk, so it is full before the count runs
        // out. The enclosing braces close the stream before the save starts.
        for (int i = 0; i < 64 && filler.good(); ++i)
            filler << block;
    }
    SetLargePolygon(view);
    host.answers = {path};

    OnPointsSave(view);

    ExpectSaveFailed(host, path, "No space left on device");
    EXPECT_EQ(ReadBytes(path), oldPoints);
    EXPECT_EQ(ReadBytes(path + ".ps"), oldPs);
    // Listing() reads only the scratch folder itself, so the names on the mounted disk are
    // collected here to reveal a leftover temporary file.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(mnt))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"curve", "curve.ps", "filler"}));
}

TEST_F(FileFailures, FileSizeLimitKeepsTheOldFilesByteForByte) {
    const std::string path = Path("curve");
    const std::string oldPoints = kSignature + "\r\n1:2";
    const std::string oldPs = "newpath\r\n1 2 moveto\r\nclosepath\r\nstroke\r\nshowpage";
    WriteBytes(path, oldPoints);
    WriteBytes(path + ".ps", oldPs);
    SetLargePolygon(view);
    host.answers = {path};

    // Past the limit a write fails with EFBIG instead of raising SIGXFSZ.
    struct sigaction ignore {
    }, old{};
    // The default action of the signal would end the whole test process.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &old), 0);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without privileges.
    rlimit tight = saved;
    tight.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    OnPointsSave(view);
    // Both settings hold for the whole process and are restored before any check, so later writes
    // are unaffected. The limit goes first, while the signal is still ignored.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    ASSERT_EQ(::sigaction(SIGXFSZ, &old, nullptr), 0);

    ExpectSaveFailed(host, path, "File too large");
    EXPECT_EQ(ReadBytes(path), oldPoints);
    EXPECT_EQ(ReadBytes(path + ".ps"), oldPs);
    EXPECT_EQ(Listing(), (std::set<std::string>{"curve", "curve.ps"}));
}

} // namespace
