// The command line: help switches, the version, switches passed over, and the directory for
// the record.
#pragma once

#include "host/host.h"

#include <string_view>

enum class CommandAction {
    UseTarget, // path + pathEnd is the record's path, at most 79 bytes
    ShowHelp,
    ShowVersion,  // --version, where the host takes long options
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
// host takes long options, --help and --version are switches; every other long argument is a
// directory. Where the host may have cut the tail, only a help switch or a directory that ends
// before the tail's end decides; an argument that runs to the end, or a tail that ends in
// switches or blanks, is a directory that cannot be written to (the current one for the latter).
CommandOutcome DecideCommandLine(const HostTail& tail);

// Acts on the command line as decided: sets TargetPath, or ends the run: the help screen
// (status 2), or a path too long to hold or perhaps cut short (status 1, nothing written). The
// run answers the version before its console starts; given it here, this answers it too.
void ReadCommandLine(const CommandOutcome& outcome);

[[noreturn]] void ShowHelp();

// "dovrin" and the package's version, one line on standard output and status 0, or status 1
// when standard output cannot take it. Nothing goes to the console.
[[noreturn]] void ShowVersion();
