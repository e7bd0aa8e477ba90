/*
 * Loads expected screen texts from disk and derives the variable ones by cutting a line at a
 * marker or putting a value in the marker's place. Everything goes through ExpectedLines, which
 * reads the file anew on each call and keeps no state. An empty file makes the at() calls throw
 * std::out_of_range.
 */
#include "expected.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

std::vector<std::string> ExpectedLines(const std::string& name) {
    const std::string path = std::string(DOVRIN_EXPECTED_DIR) + "/" + name + ".txt";
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Every test would fail on a missing expectation; say why once, loudly.
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::abort();
    }
    std::vector<std::string> lines;
    // getline drops the LF but keeps empty lines, so indexes match the file's rows.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> BannerLines() {
    return ExpectedLines("banner");
}

std::string ProgramName() {
    const std::string first = BannerLines().at(0);
    return first.substr(0, first.find(" - "));
}

std::string MakerNotice() {
    const std::string first = BannerLines().at(0);
    // Without " - " this substr throws, whereas ProgramName would return the whole line.
    return first.substr(first.find(" - "));
}

std::string Purpose() {
    return BannerLines().at(1);
}

std::vector<std::string> HelpLines() {
    return ExpectedLines("help");
}

std::string HelpText() {
    const std::vector<std::string> lines = HelpLines();
    std::string text;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        text += lines[i] + "\n";
    }
    return text;
}

std::string SuccessLine() {
    return ExpectedLines("success").at(0);
}

std::string FailureLine(const std::string& path) {
    std::string line = ExpectedLines("failure").at(0);
    // The line must contain PATH, since replace throws when find gives npos.
    return line.replace(line.find("PATH"), 4, path);
}

std::string VersionLine() {
    std::string line = ExpectedLines("version").at(0);
    return line.replace(line.find("VERSION"), 7, DOVRIN_VERSION) + "\n";
}

std::string RecordStart() {
    const std::string line = ExpectedLines("record").at(0);
    return line.substr(0, line.find("STAMP"));
}

std::string RecordOf(const std::string& stamp) {
    std::string line = ExpectedLines("record").at(0);
    // The second CR LF ends an empty second line; with a 24-character stamp these 4 bytes leave 36
    // of the 64 for fixed text.
    return line.replace(line.find("STAMP"), 5, stamp) + "\r\n\r\n";
}

std::string Record1992() {
    return RecordOf("Tue Mar 03 09:05:07 1992");
}
