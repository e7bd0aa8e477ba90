// The command line: help switches, the long options, switches passed over, and the directory
// for the record.
#pragma once

#include "host/host.h"

#include <string_view>

enum class CommandAction {
    UseTarget,    // path + pathEnd is the record's path, at most 79 bytes
    ShowHelp,     // a help switch: the help screen after the banner
    PrintHelp,    // --help, where the host takes long options: the help text on standard output
    PrintVersion, // --version, there too: the version line on standard output
    PathTooLong,  // path + pathEnd is the path as it would have been built
    PathMayBeCut, // the same, from a tail that the host may have cut short
};

struct CommandOutcome {
    CommandAction action;
    std::string_view path;    // the directory as given, empty for the current directory
    std::string_view pathEnd; // "\LASTTIME.TXT", or "LASTTIME.TXT" after a trailing "\"
};

// The rules, from the command tail to what the run does. A raw line is split at codes 0-32
// with no quoting; pieces the shell has split are each one argument as they stand. Where the
// host takes long options, --help and --version are answered; every other long argument is a
// directory. Where the host may have cut the tail, only a help switch or a directory that ends
// before the tail's end decides; an argument that runs to the end, or a tail that ends in
// switches or blanks, is a directory that cannot be written to (the current one for the latter).
CommandOutcome DecideCommandLine(const HostTail& tail);

// Acts on the command line as decided. --help and --version are answered on standard output
// alone, before the console starts, so no banner shows: status 0, or 1 when standard output
// cannot take the text. Every other outcome starts the console and shows the banner first, then
// sets TargetPath, or ends the run: the help screen (status 2), or a path too long to hold or
// perhaps cut short (status 1, nothing written).
void ReadCommandLine(const CommandOutcome& outcome);

// The help text in white after an empty line, and status 2.
[[noreturn]] void ShowHelp();
