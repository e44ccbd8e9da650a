// SPDX-License-Identifier: MIT
// quorv-script(1) against --help: the same script lines and the same long
// options, so that neither can change without the other; against the
// runner: the command names and values `command` takes, and the variables
// it reads.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "support/ManPage.h"
#include "tools/ScriptRunner.h"

namespace {

std::string Listed(const std::set<std::string>& names) {
    std::string list;
    for (const std::string& n : names)
        list += n + " ";
    return list;
}

TEST(ScriptManPage, ListsTheScriptLinesAndOptionsOfHelp) {
    const std::string help(ScriptHelpText());
    const std::string page = manpage::ReadFile(QUORV_SCRIPT_MAN);
    ASSERT_FALSE(page.empty()) << QUORV_SCRIPT_MAN;

    // "  size W H   resize ...": a line's first word, indented by two.
    std::set<std::string> lines;
    std::istringstream in(help);
    std::string line;
    static const std::regex verb(R"(^  ([a-z][a-z-]*)\b.*)");
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_match(line, m, verb))
            lines.insert(m[1]);
    }
    EXPECT_GE(lines.size(), 15u) << Listed(lines);
    const std::set<std::string> pageLines = manpage::Tags(page, "SCRIPT LINES");
    EXPECT_EQ(pageLines, lines) << "quorv-script.1: " << Listed(pageLines)
                                << "\n--help: " << Listed(lines);

    std::set<std::string> options;
    static const std::regex option(R"(--[a-z-]*)");
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option);
         it != std::sregex_iterator(); ++it)
        options.insert(it->str());
    std::set<std::string> pageOptions;
    for (const std::string& tag : manpage::Tags(page, "OPTIONS"))
        if (tag.rfind("--", 0) == 0)
            pageOptions.insert(tag);
    EXPECT_EQ(pageOptions, options)
        << "quorv-script.1: " << Listed(pageOptions) << "\n--help: " << Listed(options);
}

TEST(ScriptManPage, ListsTheCommandsAndTheVariablesOfTheRunner) {
    const std::string page = manpage::ReadFile(QUORV_SCRIPT_MAN);
    ASSERT_FALSE(page.empty()) << QUORV_SCRIPT_MAN;
    // Each name the command table has, as the runner takes it, with its
    // value beside it on the page.
    std::set<std::string> accepted;
    for (const CommandName& c : AllCommands()) {
        const std::string name(c.name);
        std::ostringstream out, err;
        auto runner = std::make_unique<ScriptRunner>(out, err, nullptr);
        std::istringstream line("command " + name + "\n");
        if (runner->Run(line) == 0)
            accepted.insert(name);
        EXPECT_NE(page.find(".BR " + name + " \" (" + std::to_string(c.id) + ")\""),
                  std::string::npos)
            << name << " without its value " << c.id;
    }
    const std::set<std::string> listed = manpage::Tags(page, "COMMANDS");
    EXPECT_EQ(listed, accepted) << "quorv-script.1: " << Listed(listed)
                                << "\nthe runner: " << Listed(accepted);

    const std::set<std::string> read = manpage::VariablesRead(
        {QUORV_SOURCE_DIR "/tools", QUORV_SOURCE_DIR "/render", QUORV_SOURCE_DIR "/editor",
         QUORV_SOURCE_DIR "/refine", QUORV_SOURCE_DIR "/io"});
    EXPECT_FALSE(read.empty());
    const std::set<std::string> environment = manpage::Tags(page, "ENVIRONMENT");
    for (const std::string& name : read)
        EXPECT_TRUE(environment.count(name)) << name << " is read but not in ENVIRONMENT";
}

} // namespace
