// SPDX-License-Identifier: MIT
// quorv-script: the canvas view, its log and its commands without a window,
// driven by a script.
#include <csignal>
#include <fstream>
#include <iostream>
#include <new>
#include <string_view>

#include "tools/SceneRenderer.h"
#include "tools/ScriptRunner.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // A save past the file size limit then fails with EFBIG and is reported
    // like any failed write, instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // An optional --retained, then at most one script.
    int next = 1;
    const bool retained = argc > 1 && std::string_view(argv[1]) == "--retained";
    if (retained)
        ++next;
    if (argc - next > 1) {
        std::cerr << "usage: quorv-script [--retained] [SCRIPT | --help | --version]\n";
        return kScriptError;
    }
    const std::string_view arg = argc > next ? argv[next] : "-";
    if (arg == "--help" || arg == "-h") {
        std::cout << ScriptHelpText();
        return 0;
    }
    if (arg == "--version" || arg == "-v") {
        // QUORV_VERSION is the project version, passed in by the build.
        std::cout << "quorv-script " QUORV_VERSION "\n";
        return 0;
    }
    std::ifstream file;
    if (arg != "-") {
        file.open(std::string(arg));
        if (!file) {
            std::cerr << "quorv-script: cannot open " << arg << '\n';
            return kScriptError;
        }
    }
    std::unique_ptr<SceneRenderer> renderer = MakeSceneRenderer();
    // The view is large (its point arrays are made at full capacity), so it
    // lives on the heap.
    std::unique_ptr<ScriptRunner> runner;
    try {
        runner = std::make_unique<ScriptRunner>(std::cout, std::cerr, renderer.get(), retained);
    } catch (const std::bad_alloc&) {
        std::cerr << "not enough memory\n";
        return 1;
    }
    return runner->Run(arg == "-" ? std::cin : file);
}
