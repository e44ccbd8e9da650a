// SPDX-License-Identifier: MIT
// quorv-script as a process: under the limits a user's shell may set (a file
// size limit during a save, an address space too small for the editor), and
// the system calls of a save as strace sees them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

struct ProcessRun {
    int waitStatus = 0;
    std::string out;
    std::string err;
};

// A scratch folder where the script's files go, with the script and its
// output kept in a folder of their own beside it.
class ScriptProcess : public ::testing::Test {
  protected:
    fs::path dir;

    void SetUp() override {
        std::string pattern = fs::temp_directory_path() / "quorv-process-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::create_directory(dir / "files");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir / "files"))
            names.insert(e.path().filename().string());
        return names;
    }

    // Runs `script` in dir/files; `limit` runs in the child just before the
    // runner starts. Signals start at their defaults, as from a shell.
    ProcessRun Run(const std::string& script, const std::function<void()>& limit) {
        WriteAll(dir / "script.qs", script);
        return RunArgs({(dir / "script.qs").string()}, "", limit);
    }

    // Runs quorv-script with `args` in dir/files, `input` on its standard
    // input and its standard output going to `stdoutPath` (dir/out when
    // empty, which is then read back).
    ProcessRun RunArgs(
        const std::vector<std::string>& args, const std::string& input,
        const std::function<void()>& limit = [] {}, const std::string& stdoutPath = "") {
        WriteAll(dir / "in", input);
        const std::string in = dir / "in", err = dir / "err";
        const std::string out = stdoutPath.empty() ? (dir / "out").string() : stdoutPath;
        std::vector<char*> argv{const_cast<char*>(QUORV_SCRIPT)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::signal(SIGXFSZ, SIG_DFL);
            ::signal(SIGPIPE, SIG_DFL);
            if (!std::freopen(in.c_str(), "r", stdin) || !std::freopen(out.c_str(), "w", stdout) ||
                !std::freopen(err.c_str(), "w", stderr))
                ::_exit(120);
            if (::chdir((dir / "files").c_str()) != 0)
                ::_exit(121);
            limit();
            ::execv(QUORV_SCRIPT, argv.data());
            ::_exit(122);
        }
        ProcessRun run;
        EXPECT_GT(pid, 0);
        EXPECT_EQ(::waitpid(pid, &run.waitStatus, 0), pid);
        if (stdoutPath.empty())
            run.out = ReadAll(out);
        run.err = ReadAll(err);
        return run;
    }
};

void SetLimit(int resource, rlim_t bytes) {
    rlimit r{};
    ::getrlimit(resource, &r);
    r.rlim_cur = bytes;
    if (::setrlimit(resource, &r) != 0)
        ::_exit(123);
}

// Past the file size limit the save fails with a message and the run goes
// on: the old files keep their bytes and no temporary file stays behind.
TEST_F(ScriptProcess, SaveBeyondTheFileSizeLimitFailsWithAMessage) {
    const std::string oldPoints = "[velkmarin.eilute.BUTINAI.turi.buti.faile]\r\n1:2";
    const std::string oldPs = "newpath\r\n1 2 moveto\r\nclosepath\r\nstroke\r\nshowpage";
    WriteAll(dir / "files" / "curve.txt", oldPoints);
    WriteAll(dir / "files" / "curve.txt.ps", oldPs);
    std::string script = "rclick 100 100\nrclick 300 100\nrclick 300 300\nrclick 100 300\n";
    for (int i = 0; i < 10; ++i) // 2,050 points, some 16 KB of point file
        script += "command ID_SCHEME_SP3\n";
    script += "answer curve.txt\ncommand ID_POINTS_SAVE\ntitle\n";

    const ProcessRun run = Run(script, [] { SetLimit(RLIMIT_FSIZE, 4096); });

    ASSERT_TRUE(WIFEXITED(run.waitStatus))
        << "ended by signal " << (WIFSIGNALED(run.waitStatus) ? WTERMSIG(run.waitStatus) : 0);
    EXPECT_EQ(WEXITSTATUS(run.waitStatus), 0) << run.err;
    EXPECT_NE(run.out.find("dialog save\nmessage error: cannot write file: curve.txt\\nFile too "
                           "large\\ncannot write file: curve.txt.ps\\nFile too large\ntitle: "
                           "Untitled\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(ReadAll(dir / "files" / "curve.txt"), oldPoints);
    EXPECT_EQ(ReadAll(dir / "files" / "curve.txt.ps"), oldPs);
    EXPECT_EQ(Files(), (std::set<std::string>{"curve.txt", "curve.txt.ps"}));
}

// Without the address space for its point arrays the runner says so and
// ends with status 1 before it reads a line.
TEST_F(ScriptProcess, StartWithoutMemoryForTheArraysSaysSo) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves more address space than any useful limit";
#endif
    // Less than the 120 MB the three arrays take, so that they can never fit.
    const ProcessRun run =
        Run("rclick 1 2\npoints\n", [] { SetLimit(RLIMIT_AS, rlim_t{100} << 20); });
    ASSERT_TRUE(WIFEXITED(run.waitStatus))
        << "ended by signal " << (WIFSIGNALED(run.waitStatus) ? WTERMSIG(run.waitStatus) : 0);
    EXPECT_EQ(WEXITSTATUS(run.waitStatus), 1);
    EXPECT_EQ(run.err, "quorv-script: not enough memory\n");
    EXPECT_EQ(run.out, "");
}

// The command line: options, scripts that cannot be read and output that
// cannot be written. Every message names the program and the reason.
TEST_F(ScriptProcess, CommandLineErrorsNameTheProgramAndTheReason) {
    const std::string usage = "usage: quorv-script [--retained] [SCRIPT | --help | --version]\n";
    WriteAll(dir / "files" / "ok.qs", "rclick 7 8\npoints\n");
    WriteAll(dir / "files" / "-dash.qs", "title\n");
    const struct {
        std::vector<std::string> args;
        std::string input;
        std::string stdoutPath; // empty: a file that is read back
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {{"--bogus"}, "", "", 2, "", "quorv-script: unknown option '--bogus'\n" + usage},
        {{"-x", "ok.qs"}, "", "", 2, "", "quorv-script: unknown option '-x'\n" + usage},
        {{"--retained", "--frobnicate"},
         "",
         "",
         2,
         "",
         "quorv-script: unknown option '--frobnicate'\n" + usage},
        {{"ok.qs", "other.qs"},
         "",
         "",
         2,
         "",
         "quorv-script: more than one script: 'ok.qs' and 'other.qs'\n" + usage},
        {{"--help", "ok.qs"}, "", "", 2, "", "quorv-script: --help takes no script\n" + usage},
        {{"missing.qs"},
         "",
         "",
         2,
         "",
         "quorv-script: cannot open missing.qs: No such file or directory\n"},
        {{"."}, "", "", 2, "", "quorv-script: cannot open .: Is a directory\n"},
        {{"--", "-dash.qs"}, "", "", 0, "title: Untitled\n", ""},
        {{"--retained", "ok.qs"}, "", "", 0, "points 1\n7 8 0\n", ""},
        {{"ok.qs", "--retained"}, "", "", 0, "points 1\n7 8 0\n", ""},
        {{"-"}, "rclick 1 2\nbad\n", "", 2, "", "quorv-script: line 2: unknown line: 'bad'\n"},
        // Output that cannot be written: the reason, and status 1.
        {{"--version"},
         "",
         "/dev/full",
         1,
         "",
         "quorv-script: write error: No space left on device\n"},
        {{"--help"},
         "",
         "/dev/full",
         1,
         "",
         "quorv-script: write error: No space left on device\n"},
        {{},
         "rclick 1 2\npoints\n",
         "/dev/full",
         1,
         "",
         "quorv-script: write error: No space left on device\n"},
        {{},
         "points\nbad\n",
         "/dev/full",
         1,
         "",
         "quorv-script: line 2: unknown line: 'bad'\n"
         "quorv-script: write error: No space left on device\n"},
    };
    for (const auto& c : cases) {
        std::string label;
        for (const std::string& a : c.args)
            label += a + " ";
        SCOPED_TRACE(label + "> " + (c.stdoutPath.empty() ? "file" : c.stdoutPath));
        const ProcessRun run = RunArgs(
            c.args, c.input, [] {}, c.stdoutPath);
        ASSERT_TRUE(WIFEXITED(run.waitStatus))
            << "ended by signal " << (WIFSIGNALED(run.waitStatus) ? WTERMSIG(run.waitStatus) : 0);
        EXPECT_EQ(WEXITSTATUS(run.waitStatus), c.status) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

// A pipe whose reader has gone is a write error with its reason, not a
// silent end by SIGPIPE.
TEST_F(ScriptProcess, ClosedPipeOnStandardOutputIsAWriteError) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    const std::string path = "/proc/self/fd/" + std::to_string(fds[1]);
    // The child opens the pipe's write end again through /proc.
    const ProcessRun run = RunArgs(
        {"--version"}, "", [] {}, path);
    ::close(fds[1]);
    ASSERT_TRUE(WIFEXITED(run.waitStatus))
        << "ended by signal " << (WIFSIGNALED(run.waitStatus) ? WTERMSIG(run.waitStatus) : 0);
    EXPECT_EQ(WEXITSTATUS(run.waitStatus), 1);
    EXPECT_EQ(run.err, "quorv-script: write error: Broken pipe\n");
}

// Under address-space limits from too small for the editor to roomy, a run
// that loads 500,000 points, turns on the sp4 preview at 8 levels and the
// comb, refines and renders never aborts or crashes: it ends, and any line
// it could not run is named on standard error with the reason.
TEST_F(ScriptProcess, ShortOfMemoryAnywhereTheRunEndsWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves more address space than any useful limit";
#endif
    {
        std::ofstream file(dir / "files" / "walk.txt", std::ios::binary);
        file << "[velkmarin.eilute.BUTINAI.turi.buti.faile]";
        for (int i = 0; i < 500'000; ++i)
            file << "\r\n" << 100 + (i * 7) % 300 << ':' << 100 + (i * 13) % 200;
    }
    // As many raster threads as the GL tests use: with one per core, how much
    // address space the software GL takes (and where it gives up) would
    // follow the machine.
    setenv("LP_NUM_THREADS", "4", 0);
    const std::string script = "answer walk.txt\ncommand ID_POINTS_LOAD\npreview sp4 8\n"
                               "comb on\nrender a.png\ncommand ID_SCHEME_SP4\nrender b.png\n"
                               "preview-points\npoints\n";
    for (const rlim_t mb : {100, 140, 200, 300, 400, 600, 800, 1000, 1500, 2000}) {
        SCOPED_TRACE(std::to_string(mb) + " MB");
        const ProcessRun run = Run(script, [mb] { SetLimit(RLIMIT_AS, mb << 20); });
        ASSERT_TRUE(WIFEXITED(run.waitStatus))
            << "ended by signal " << (WIFSIGNALED(run.waitStatus) ? WTERMSIG(run.waitStatus) : 0)
            << "\n"
            << run.err;
        const int status = WEXITSTATUS(run.waitStatus);
        EXPECT_TRUE(status == 0 || status == 1 || status == 2) << status;
        if (status == 0) {
            EXPECT_NE(run.out.find("points 999997\n"), std::string::npos);
            continue;
        }
        // The runner's own last word says what failed (the GL driver may
        // have its say before it).
        std::string last = run.err;
        while (!last.empty() && last.back() == '\n')
            last.pop_back();
        last = last.substr(last.find_last_of('\n') + 1);
        EXPECT_EQ(last.rfind("quorv-script: ", 0), 0u) << run.err;
    }
}

// The GL driver started under address-space limits from too small for it to
// roomy, with as many rasteriser threads as cores (Mesa's own choice): a
// two-point render draws its picture, or says that there is not enough
// memory and ends with status 1; it never crashes in the driver's start.
TEST_F(ScriptProcess, GlDriverStartKeepsItsRoomUnderAnyLimit) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer reserves more address space than any useful limit";
#endif
    const std::filesystem::path png = dir / "files" / "two.png";
    for (rlim_t mb = 200; mb <= 1500; mb += 50) {
        SCOPED_TRACE(std::to_string(mb) + " MB");
        std::filesystem::remove(png);
        const ProcessRun run = Run("rclick 10 10\nrclick 100 100\nrender two.png\n", [mb] {
            ::unsetenv("LP_NUM_THREADS");
            SetLimit(RLIMIT_AS, mb << 20);
        });
        ASSERT_TRUE(WIFEXITED(run.waitStatus))
            << "ended by signal " << (WIFSIGNALED(run.waitStatus) ? WTERMSIG(run.waitStatus) : 0)
            << "\n"
            << run.err;
        if (WEXITSTATUS(run.waitStatus) == 0) {
            EXPECT_TRUE(std::filesystem::exists(png));
            continue;
        }
        // 1 where the driver could not start, 2 where the line's own
        // buffers could not be had.
        EXPECT_TRUE(WEXITSTATUS(run.waitStatus) == 1 || WEXITSTATUS(run.waitStatus) == 2)
            << run.err;
        EXPECT_NE(run.err.find("not enough memory"), std::string::npos) << run.err;
    }
}

// One traced system call: name, arguments as strace prints them, result.
struct Call {
    std::string name;
    std::string args;
    long result;
};

std::vector<Call> ParseTrace(const std::string& text) {
    static const std::regex line(R"(^(?:\d+ +)?(\w+)\((.*)\)\s+=\s+(-?\d+))");
    std::vector<Call> calls;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string one = text.substr(pos, end - pos);
        std::smatch m;
        if (std::regex_search(one, m, line))
            calls.push_back({m[1], m[2], std::stol(m[3])});
        pos = end + 1;
    }
    return calls;
}

bool IsSync(const Call& c, long fd) {
    return (c.name == "fsync" || c.name == "fdatasync") && c.args == std::to_string(fd);
}

// A save is durable once it returns: the new file's bytes reach the disk
// before the rename makes them the file, and the folder's entry after it.
TEST_F(ScriptProcess, SaveSyncsTheFileBeforeTheRenameAndTheFolderAfter) {
#if !defined(QUORV_STRACE)
    GTEST_SKIP() << "strace is not installed";
#else
    WriteAll(dir / "files" / "curve.txt", "old");
    const std::string trace = dir / "trace";
    WriteAll(dir / "script.qs", "rclick 10 20\nrclick 30 40\nanswer curve.txt\n"
                                "command ID_POINTS_SAVE\n");
    const std::string command =
        // The leak checker of a sanitizer build cannot run under ptrace.
        std::string("cd '") + (dir / "files").string() + "' && ASAN_OPTIONS=detect_leaks=0 " +
        QUORV_STRACE + " -f -qq -o '" + trace +
        "' -e trace=open,openat,fsync,fdatasync,rename,renameat,renameat2,linkat " + QUORV_SCRIPT +
        " '" + (dir / "script.qs").string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<Call> calls = ParseTrace(ReadAll(trace));

    for (const std::string target : {"curve.txt", "curve.txt.ps"}) {
        SCOPED_TRACE(target);
        const std::string quoted = ", \"" + target + "\"";
        std::size_t rename = calls.size();
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (calls[i].name.rfind("rename", 0) == 0 && calls[i].result == 0 &&
                calls[i].args.size() >= quoted.size() &&
                calls[i].args.compare(calls[i].args.size() - quoted.size(), quoted.size(),
                                      quoted) == 0)
                rename = i;
        ASSERT_LT(rename, calls.size()) << "no rename onto the file";
        // The file written: the last temporary opened before the rename.
        std::size_t open = rename;
        for (std::size_t i = 0; i < rename; ++i)
            if (calls[i].name.rfind("open", 0) == 0 && calls[i].result >= 0 &&
                (calls[i].args.find(".quorv-") != std::string::npos ||
                 calls[i].args.find("O_TMPFILE") != std::string::npos))
                open = i;
        ASSERT_LT(open, rename) << "no temporary file opened";
        bool fileSynced = false;
        for (std::size_t i = open + 1; i < rename; ++i)
            fileSynced |= IsSync(calls[i], calls[open].result);
        EXPECT_TRUE(fileSynced) << "the file is not synced before the rename";
        bool folderSynced = false;
        for (std::size_t i = rename + 1; i < calls.size() && !folderSynced; ++i) {
            if (calls[i].name.rfind("open", 0) != 0 ||
                calls[i].args.find("O_DIRECTORY") == std::string::npos || calls[i].result < 0)
                continue;
            for (std::size_t j = i + 1; j < calls.size() && !folderSynced; ++j)
                folderSynced = IsSync(calls[j], calls[i].result);
        }
        EXPECT_TRUE(folderSynced) << "the folder is not synced after the rename";
    }
#endif
}

} // namespace
