// SPDX-License-Identifier: MIT
// Reads the entries of a manual page's sections, so that tests can hold the
// pages to what the programs offer.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace manpage {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The text as a reader sees it: "\-" is a minus sign, "\fI" and the like
// only change the font.
inline std::string Plain(const std::string& roff) {
    std::string out;
    for (std::size_t i = 0; i < roff.size(); ++i) {
        if (roff[i] == '\\' && i + 1 < roff.size()) {
            if (roff[i + 1] == '-') {
                out += '-';
                ++i;
                continue;
            }
            if (roff[i + 1] == 'f' && i + 2 < roff.size()) {
                i += 2;
                continue;
            }
        }
        out += roff[i];
    }
    return out;
}

// The tags of the .TP entries in section `name` (".SH NAME" up to the next
// ".SH"): of a ".B" tag its first word, of a ".BR" tag every word outside
// the quoted separators, which are the alternatives it lists.
inline std::set<std::string> Tags(const std::string& page, const std::string& name) {
    std::set<std::string> tags;
    std::istringstream in(page);
    std::string line;
    bool inSection = false, tagNext = false;
    while (std::getline(in, line)) {
        if (line.rfind(".SH ", 0) == 0) {
            inSection = line.substr(4) == name || line.substr(4) == "\"" + name + "\"";
            continue;
        }
        if (!inSection)
            continue;
        if (line == ".TP") {
            tagNext = true;
            continue;
        }
        if (!tagNext)
            continue;
        tagNext = false;
        const bool alternatives = line.rfind(".BR ", 0) == 0;
        if (!alternatives && line.rfind(".B ", 0) != 0)
            continue;
        std::string words;
        bool quoted = false;
        for (char c : line.substr(line.find(' ') + 1)) {
            if (c == '"')
                quoted = !quoted;
            else if (!quoted)
                words += c;
            else
                words += ' ';
        }
        std::istringstream split(Plain(words));
        std::string word;
        while (split >> word) {
            tags.insert(word);
            if (!alternatives)
                break;
        }
    }
    return tags;
}

// The QUORV_ variables the sources under `folders` read (std::getenv,
// qgetenv, qEnvironmentVariable and its kin), so that a page's ENVIRONMENT
// can be held to them.
inline std::set<std::string> VariablesRead(const std::vector<std::filesystem::path>& folders) {
    static const std::regex read(
        R"re((getenv|qgetenv|qEnvironmentVariable\w*)\(\s*"(QUORV_[A-Z0-9_]+)")re");
    std::set<std::string> names;
    for (const std::filesystem::path& folder : folders)
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            const std::string text = ReadFile(entry.path().string());
            for (auto it = std::sregex_iterator(text.begin(), text.end(), read);
                 it != std::sregex_iterator(); ++it)
                names.insert((*it)[2]);
        }
    return names;
}

} // namespace manpage
