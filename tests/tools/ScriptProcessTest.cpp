// quorv-script as a process under the limits a user's shell may set: a file
// size limit during a save, and an address space too small for the editor.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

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
        const std::string out = dir / "out", err = dir / "err", scriptPath = dir / "script.qs";
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::signal(SIGXFSZ, SIG_DFL);
            if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr))
                ::_exit(120);
            if (::chdir((dir / "files").c_str()) != 0)
                ::_exit(121);
            limit();
            ::execl(QUORV_SCRIPT, QUORV_SCRIPT, scriptPath.c_str(), static_cast<char*>(nullptr));
            ::_exit(122);
        }
        ProcessRun run;
        EXPECT_GT(pid, 0);
        EXPECT_EQ(::waitpid(pid, &run.waitStatus, 0), pid);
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
    EXPECT_EQ(run.err, "not enough memory\n");
    EXPECT_EQ(run.out, "");
}

} // namespace
