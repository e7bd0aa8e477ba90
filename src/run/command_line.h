// The command line: help switches, switches passed over, and the directory for the record.
#pragma once

#include <span>
#include <string_view>

// The characters that open a switch.
inline constexpr std::string_view SwitchChars = "-/";

enum class CommandAction {
    WriteRecord, // path + pathEnd is the record's path, at most 79 characters
    ShowHelp,
    PathTooLong, // path + pathEnd is the path as it would have been built
};

struct CommandOutcome {
    CommandAction action;
    std::string_view path;    // the directory as typed, empty for the current directory
    std::string_view pathEnd; // "\LASTTIME.TXT", or "LASTTIME.TXT" after a trailing "\"
};

// The rules, from the command tail (these pieces joined with single blanks) to what the run
// does. Codes 0-32 separate arguments and there is no quoting.
CommandOutcome DecideCommandLine(std::span<const char* const> tail);

// Sets TargetPath from the command tail, or ends the run: the help screen (status 2), or a
// path too long to hold (status 1, nothing written).
void ReadCommandLine();

[[noreturn]] void ShowHelp();
