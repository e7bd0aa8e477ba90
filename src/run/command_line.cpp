#include "run/command_line.h"

#include "console/console.h"
#include "run/messages.h"
#include "run/state.h"

namespace {

// The characters that open a switch.
constexpr std::string_view SwitchChars = "-/";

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

CommandOutcome DirectoryOutcome(std::string_view directory) {
    const std::string_view pathEnd = directory.back() == '\\' ? RecordName : RecordInDirectory;
    const bool fits = directory.size() + pathEnd.size() <= PathLimit;
    return {fits ? CommandAction::UseTarget : CommandAction::PathTooLong, directory, pathEnd};
}

// True when `argument` settles the outcome: a help switch or a directory. Other switches are
// passed over.
bool Decide(std::string_view argument, CommandOutcome& outcome) {
    const bool isSwitch =
        argument.size() == 2 && SwitchChars.find(argument[0]) != std::string_view::npos;
    if (!isSwitch) {
        outcome = DirectoryOutcome(argument);
        return true;
    }
    if (IsHelpSwitch(argument)) {
        outcome = {CommandAction::ShowHelp, {}, {}};
        return true;
    }
    return false;
}

} // namespace

CommandOutcome DecideCommandLine(const HostTail& tail) {
    CommandOutcome outcome{CommandAction::UseTarget, {}, RecordName};
    for (const char* piece : tail.pieces) {
        if (tail.split) {
            if (piece[0] != '\0' && Decide(piece, outcome)) {
                return outcome;
            }
            continue;
        }
        std::size_t position = 0;
        for (std::string_view argument = NextArgument(piece, position); !argument.empty();
             argument = NextArgument(piece, position)) {
            if (Decide(argument, outcome)) {
                return outcome;
            }
        }
    }
    return outcome;
}

void ReadCommandLine() {
    const CommandOutcome outcome = DecideCommandLine(HostCommandTail());
    // Both endings end the run; only a path that fits goes on to the record.
    if (outcome.action == CommandAction::ShowHelp) {
        ShowHelp();
    } else if (outcome.action == CommandAction::PathTooLong) {
        ReportWriteFailure(outcome.path, outcome.pathEnd);
    } else {
        TargetPath.length = 0;
        Append(TargetPath, outcome.path);
        Append(TargetPath, outcome.pathEnd);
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
