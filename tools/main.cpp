// SPDX-License-Identifier: MIT
// quorv-script: the canvas view, its log and its commands without a window,
// driven by a script.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>
#include <string>
#include <string_view>

#include "app/process/ProcessSetup.h"
#include "tools/FdOutputBuffer.h"
#include "tools/SceneRenderer.h"
#include "tools/ScriptRunner.h"

namespace {

constexpr std::string_view kUsage =
    "usage: quorv-script [--retained] [SCRIPT | --help | --version]\n";

// Every message on standard error starts with the program's name.
std::ostream& Error() {
    return std::cerr << "quorv-script: ";
}

int UsageError(const std::string& what) {
    Error() << what << '\n' << kUsage;
    return kScriptError;
}

// Ends the run: standard output is flushed, and a write that failed on the
// way makes the run fail whatever it did.
int Finish(std::ostream& out, const FdOutputBuffer& buffer, int status) {
    out.flush();
    if (!out || buffer.Error() != 0) {
        const int error = buffer.Error();
        Error() << "write error" << (error != 0 ? std::string(": ") + std::strerror(error) : "")
                << '\n';
        return kOutputError;
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // Under an address-space limit the GL driver's threads (one per core
    // for Mesa's software rasteriser) would each reserve an allocator arena
    // and a large stack, taking the room the driver then runs out of: the
    // window's settings.
    SetUpAddressSpace();
    std::ios::sync_with_stdio(false);
    // A save past the file size limit then fails with EFBIG and is reported
    // like any failed write, instead of ending the process. A closed pipe on
    // standard output is a write error with its reason, not a silent end.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    FdOutputBuffer buffer(1);
    std::ostream out(&buffer);

    // Options first, then at most one script; "--" ends the options, so a
    // script whose name starts with '-' can still be named.
    bool retained = false;
    bool help = false;
    bool version = false;
    std::string_view script;
    bool haveScript = false;
    bool optionsDone = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsDone && arg == "--") {
            optionsDone = true;
            continue;
        }
        if (!optionsDone && arg.size() > 1 && arg.front() == '-') {
            if (arg == "--retained")
                retained = true;
            else if (arg == "--help" || arg == "-h")
                help = true;
            else if (arg == "--version" || arg == "-v")
                version = true;
            else
                return UsageError("unknown option '" + std::string(arg) + "'");
            continue;
        }
        if (haveScript)
            return UsageError("more than one script: '" + std::string(script) + "' and '" +
                              std::string(arg) + "'");
        script = arg;
        haveScript = true;
    }
    if ((help || version) && haveScript)
        return UsageError(std::string(help ? "--help" : "--version") + " takes no script");
    if (help) {
        out << ScriptHelpText();
        return Finish(out, buffer, 0);
    }
    if (version) {
        // QUORV_VERSION is the project version, passed in by the build.
        out << "quorv-script " QUORV_VERSION "\n";
        return Finish(out, buffer, 0);
    }

    const bool fromStdin = !haveScript || script == "-";
    std::ifstream file;
    if (!fromStdin) {
        // A folder opens for reading but gives no lines: it is refused here
        // rather than run as an empty script.
        errno = 0;
        std::error_code ec;
        if (std::filesystem::is_directory(std::filesystem::path(script), ec))
            errno = EISDIR;
        else
            file.open(std::string(script));
        if (!file.is_open()) {
            const int error = errno;
            Error() << "cannot open " << script << ": "
                    << (error != 0 ? std::strerror(error) : "cannot be read") << '\n';
            return kScriptError;
        }
    }
    std::unique_ptr<SceneRenderer> renderer = MakeSceneRenderer();
    // The view is large (its point arrays are made at full capacity), so it
    // lives on the heap.
    std::unique_ptr<ScriptRunner> runner;
    try {
        runner = std::make_unique<ScriptRunner>(out, std::cerr, renderer.get(), retained);
    } catch (const std::bad_alloc&) {
        Error() << "not enough memory\n";
        return 1;
    }
    try {
        return Finish(out, buffer, runner->Run(fromStdin ? std::cin : file));
    } catch (const GlDriverShortOfMemory& e) {
        // What was printed so far goes out before the reason.
        Finish(out, buffer, 1);
        Error() << e.what() << '\n';
        return 1;
    }
}
