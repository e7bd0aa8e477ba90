#include "run/command_line.h"

#include "console/console.h"
#include "run/messages.h"
#include "run/state.h"

namespace {

// The characters that open a switch.
constexpr std::string_view SwitchChars = "-/";

// The long options, where the host's users give them.
constexpr std::string_view HelpOption = "--help";
constexpr std::string_view VersionOption = "--version";

// The version comes from the build, which has it once.
constexpr std::string_view VersionLine = "dovrin " DOVRIN_VERSION "\n";

constexpr std::string_view RecordName = "LASTTIME.TXT";
constexpr std::string_view RecordInDirectory = "\\LASTTIME.TXT";

constexpr std::string_view HelpLines[] = {
    "When run with no parameters, Dovrin will create a file called",
    "LASTTIME.TXT in the current directory which will contain the",
    "same information as PostLink's LASTTIME.TXT.  You can also",
    "give a directory name on the command line specifying where to",
    "create the LASTTIME.TXT file.",
    "",
    "/H or /? will display this help text.",
};

bool IsSeparator(char character) {
    return static_cast<unsigned char>(character) <= 32;
}

// Only a-z fold to upper case.
bool IsHelpSwitch(std::string_view argument) {
    const char letter = argument[1];
    const char folded =
        letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
    return folded == '?' || folded == 'H';
}

// The first argument in `line` from `start` on, or an empty view when none is left.
std::string_view NextArgument(const char* line, std::size_t& start) {
    while (line[start] != '\0' && IsSeparator(line[start])) {
        ++start;
    }
    const std::size_t begin = start;
    while (line[start] != '\0' && !IsSeparator(line[start])) {
        ++start;
    }
    return {line + begin, start - begin};
}

// `mayBeCut`: the argument runs to the end of a tail the host may have cut, so the directory
// as given may be only the start of the one meant.
CommandOutcome DirectoryOutcome(std::string_view directory, bool mayBeCut) {
    const std::string_view pathEnd = directory.back() == '\\' ? RecordName : RecordInDirectory;
    const bool fits = directory.size() + pathEnd.size() <= PathLimit;
    const CommandAction action = !fits      ? CommandAction::PathTooLong
                                 : mayBeCut ? CommandAction::PathMayBeCut
                                            : CommandAction::UseTarget;
    return {action, directory, pathEnd};
}

// True when `argument` settles the outcome: a help or version switch, or a directory. Other
// switches are passed over, but not one that may have been cut: it may be the start of a
// directory. So may "--version", which would answer 0 where a record was meant.
bool Decide(std::string_view argument, bool mayBeCut, bool longOptions, CommandOutcome& outcome) {
    const bool isSwitch =
        argument.size() == 2 && SwitchChars.find(argument[0]) != std::string_view::npos;
    if ((isSwitch && IsHelpSwitch(argument)) || (longOptions && argument == HelpOption)) {
        outcome = {CommandAction::ShowHelp, {}, {}};
        return true;
    }
    if (longOptions && argument == VersionOption && !mayBeCut) {
        outcome = {CommandAction::ShowVersion, {}, {}};
        return true;
    }
    if (isSwitch && !mayBeCut) {
        return false;
    }
    outcome = DirectoryOutcome(argument, mayBeCut);
    return true;
}

} // namespace

CommandOutcome DecideCommandLine(const HostTail& tail) {
    CommandOutcome outcome{CommandAction::UseTarget, {}, RecordName};
    for (std::size_t i = 0; i < tail.pieces.size(); ++i) {
        const char* piece = tail.pieces[i];
        const bool last = i + 1 == tail.pieces.size();
        if (tail.split) {
            if (piece[0] != '\0' &&
                Decide(piece, last && tail.mayBeCut, tail.longOptions, outcome)) {
                return outcome;
            }
            continue;
        }
        std::size_t position = 0;
        for (std::string_view argument = NextArgument(piece, position); !argument.empty();
             argument = NextArgument(piece, position)) {
            const bool atEnd = last && piece[position] == '\0';
            if (Decide(argument, atEnd && tail.mayBeCut, tail.longOptions, outcome)) {
                return outcome;
            }
        }
    }
    // Switches or blanks at the end of a tail that may have been cut hide what followed them,
    // perhaps the directory: the current directory is not to be taken for it.
    if (tail.mayBeCut) {
        outcome.action = CommandAction::PathMayBeCut;
    }
    return outcome;
}

void ReadCommandLine(const CommandOutcome& outcome) {
    // Every ending ends the run; only a path that fits, whole, goes on to the record. Every
    // action is named, so that the compiler names one added and not handled here.
    switch (outcome.action) {
    case CommandAction::UseTarget:
        TargetPath.length = 0;
        Append(TargetPath, outcome.path);
        Append(TargetPath, outcome.pathEnd);
        return;
    case CommandAction::ShowHelp:
        ShowHelp();
    case CommandAction::ShowVersion:
        ShowVersion(); // the run answers it before its console starts; here it would end as well
    case CommandAction::PathTooLong:
    case CommandAction::PathMayBeCut:
        ReportWriteFailure(outcome.path, outcome.pathEnd);
    }
}

void ShowHelp() {
    WriteLine("");
    SetColor(15);
    for (const std::string_view line : HelpLines) {
        WriteLine(line);
    }
    EndRun(2);
}

void ShowVersion() {
    EndRun(HostWriteOutput(VersionLine.data(), VersionLine.size()) ? 0 : 1);
}
