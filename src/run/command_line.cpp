#include "run/command_line.h"

#include "console/console.h"
#include "host/host.h"
#include "record/last_time_file.h"
#include "run/run.h"

namespace {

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

// The first argument in `piece` from `start` on, or an empty view when none is left.
std::string_view NextArgument(const char* piece, std::size_t& start) {
    while (piece[start] != '\0' && IsSeparator(piece[start])) {
        ++start;
    }
    const std::size_t begin = start;
    while (piece[start] != '\0' && !IsSeparator(piece[start])) {
        ++start;
    }
    return {piece + begin, start - begin};
}

CommandOutcome DirectoryOutcome(std::string_view directory) {
    const std::string_view pathEnd = directory.back() == '\\' ? RecordName : RecordInDirectory;
    const bool fits = directory.size() + pathEnd.size() <= sizeof TargetPath.chars;
    return {fits ? CommandAction::WriteRecord : CommandAction::PathTooLong, directory, pathEnd};
}

} // namespace

CommandOutcome DecideCommandLine(std::span<const char* const> tail) {
    for (const char* piece : tail) {
        std::size_t position = 0;
        for (std::string_view argument = NextArgument(piece, position); !argument.empty();
             argument = NextArgument(piece, position)) {
            const bool isSwitch =
                argument.size() == 2 && SwitchChars.find(argument[0]) != std::string_view::npos;
            if (!isSwitch) {
                return DirectoryOutcome(argument);
            }
            if (IsHelpSwitch(argument)) {
                return {CommandAction::ShowHelp, {}, {}};
            }
        }
    }
    return {CommandAction::WriteRecord, {}, RecordName};
}

void ReadCommandLine() {
    TargetPath.length = 0;
    Append(TargetPath, RecordName);
    const CommandOutcome outcome = DecideCommandLine(HostCommandTail());
    switch (outcome.action) {
    case CommandAction::ShowHelp:
        ShowHelp();
    case CommandAction::PathTooLong:
        ReportWriteFailure(outcome.path, outcome.pathEnd);
    case CommandAction::WriteRecord:
        TargetPath.length = 0;
        Append(TargetPath, outcome.path);
        Append(TargetPath, outcome.pathEnd);
        break;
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
