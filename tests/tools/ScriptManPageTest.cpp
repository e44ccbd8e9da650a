// SPDX-License-Identifier: MIT
// quorv-script(1) against --help: the same script lines and the same long
// options, so that neither can change without the other.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>
#include <string>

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

} // namespace
