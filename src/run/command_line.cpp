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

// Stated once, for the help screen and for --help. Each line ends in LF, as standard output
// takes it; the screen ends each as its console does.
constexpr std::string_view HelpText =
    "When run with no parameters, Dovrin will create a file called\n"
    "LASTTIME.TXT in the current directory which will contain the\n"
    "same information as PostLink's LASTTIME.TXT.  You can also\n"
    "give a directory name on the command line specifying where to\n"
    "create the LASTTIME.TXT file.\n"
    "\n"
    "/H or /? will display this help text.\n";
static_assert(HelpText.back() == '\n', "the help screen writes each line that a LF ends");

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

// True when `argument` settles the outcome: a help switch, a long option, or a directory. Other
// switches are passed over, but not one that may have been cut: it may be the start of a
// directory. So may "--help" or "--version", which would answer 0 where a record was meant.
bool SettlesOutcome(std::string_view argument, bool mayBeCut, bool longOptions,
                    CommandOutcome& outcome) {
    const bool isSwitch =
        argument.size() == 2 && SwitchChars.find(argument[0]) != std::string_view::npos;
    if (isSwitch && IsHelpSwitch(argument)) {
        outcome = {CommandAction::ShowHelp, {}, {}};
        return true;
    }
    if (longOptions && !mayBeCut && (argument == HelpOption || argument == VersionOption)) {
        outcome = {argument == HelpOption ? CommandAction::PrintHelp : CommandAction::PrintVersion,
                   {},
                   {}};
        return true;
    }
    if (isSwitch && !mayBeCut) {
        return false;
    }
    outcome = DirectoryOutcome(argument, mayBeCut);
    return true;
}

// The answer to a long option: standard output alone, no console, and status 1 when the text
// could not all be written.
[[noreturn]] void EndWithOutput(std::string_view text) {
    EndRun(HostWriteOutput(text.data(), text.size()) ? 0 : 1);
}

// What every ending but a long option's answer begins with: the console, and the banner.
void StartConsoleWithBanner() {
    ConsoleStart();
    ShowBanner();
}

} // namespace

CommandOutcome DecideCommandLine(const HostTail& tail) {
    CommandOutcome outcome{CommandAction::UseTarget, {}, RecordName};
    for (std::size_t i = 0; i < tail.pieces.size(); ++i) {
        const char* piece = tail.pieces[i];
        const bool last = i + 1 == tail.pieces.size();
        if (tail.hostSplit) {
            if (piece[0] != '\0' &&
                SettlesOutcome(piece, last && tail.mayBeCut, tail.longOptions, outcome)) {
                return outcome;
            }
            continue;
        }
        std::size_t position = 0;
        for (std::string_view argument = NextArgument(piece, position); !argument.empty();
             argument = NextArgument(piece, position)) {
            const bool atEnd = last && piece[position] == '\0';
            if (SettlesOutcome(argument, atEnd && tail.mayBeCut, tail.longOptions, outcome)) {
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
    case CommandAction::PrintHelp:
        EndWithOutput(HelpText);
    case CommandAction::PrintVersion:
        EndWithOutput(VersionLine);
    case CommandAction::ShowHelp:
        StartConsoleWithBanner();
        ShowHelp();
    case CommandAction::PathTooLong:
    case CommandAction::PathMayBeCut:
        StartConsoleWithBanner();
        ReportWriteFailure(outcome.path, outcome.pathEnd);
    case CommandAction::UseTarget:
        StartConsoleWithBanner();
        TargetPath.length = 0;
        Append(TargetPath, outcome.path);
        Append(TargetPath, outcome.pathEnd);
        return;
    }
}

void ShowHelp() {
    WriteLine("");
    SetColor(15);
    std::string_view rest = HelpText;
    for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
        WriteLine(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    EndRun(2);
}
