// The screen texts the fault suite expects, read from tests/expected (see its README), so that
// no test states them again.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The lines of tests/expected/NAME.txt, without their line ends.
inline std::vector<std::string> ExpectedLines(const std::string& name) {
    std::ifstream in(std::string(DOVRIN_EXPECTED_DIR) + "/" + name + ".txt", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The failure line with the path as built in place of PATH.
inline std::string ExpectedFailure(const std::string& path) {
    std::string line = ExpectedLines("failure").at(0);
    return line.replace(line.find("PATH"), 4, path);
}

inline std::string ExpectedSuccess() {
    return ExpectedLines("success").at(0);
}

// Everything a run sends where standard error is not a terminal (LF line ends, no bell): the
// banner, then `lines`.
inline std::string ExpectedLog(const std::vector<std::string>& lines) {
    std::string log;
    for (const std::string& line : ExpectedLines("banner")) {
        log += line + "\n";
    }
    for (const std::string& line : lines) {
        log += line + "\n";
    }
    return log;
}
