#include "host/windows/command_line.h"

const char* SkipProgramName(const char* line) {
    if (*line == '"') {
        ++line;
        while (*line != '\0' && *line != '"') {
            ++line;
        }
        return *line == '"' ? line + 1 : line;
    }
    while (*line != '\0' && *line != ' ' && *line != '\t') {
        ++line;
    }
    return line;
}
