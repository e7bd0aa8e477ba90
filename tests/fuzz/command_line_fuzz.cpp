// From any command tail, of either shape, cut or not, with long options or not, the outcome is
// the help screen, the version, a whole path of at most 79 bytes that ends in LASTTIME.TXT, or
// a whole path too long to hold or perhaps cut short; it agrees with a plain reading of the
// rules.
#include "host/windows/command_line.h"
#include "run/command_line.h"
#include "same_ascii.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

bool Separates(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// The Windows host's pieces: `bytes` as the wide command line, up to its first NUL as Windows
// hands it over, split as the C runtime splits it.
std::vector<std::string> WindowsPieces(std::string_view bytes) {
    std::u16string line;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (unit == u'\0') {
            break;
        }
        line += unit;
    }
    static WinArguments arguments;
    SplitArguments(line.substr(ProgramNameEnd(line, u"C:\\bin\\dovrin.exe", SameAscii)),
                   &arguments);
    Check(arguments.count <= MostArguments);
    std::vector<std::string> pieces(arguments.pieces, arguments.pieces + arguments.count);
    std::size_t bytesUsed = 0;
    for (const std::string& piece : pieces) {
        bytesUsed += piece.size() + 1;
    }
    Check(bytesUsed <= 3 * line.size() + arguments.count);
    return pieces.empty() ? std::vector<std::string>{""} : pieces;
}

// One argument read by the rules: true when it settles the outcome. `cut`: it runs to the end
// of a tail that may have been cut. `longOptions`: --help and --version are answered on
// standard output; a cut one may have been a longer name.
bool Settles(const std::string& argument, bool cut, bool longOptions, CommandAction& action,
             std::string& path) {
    if (longOptions && argument == "--help" && !cut) {
        action = CommandAction::PrintHelp;
        return true;
    }
    if (longOptions && argument == "--version" && !cut) {
        action = CommandAction::PrintVersion;
        return true;
    }
    if (argument.size() == 2 && (argument[0] == '-' || argument[0] == '/')) {
        if (argument[1] == 'h' || argument[1] == 'H' || argument[1] == '?') {
            action = CommandAction::ShowHelp;
            return true;
        }
        if (!cut) {
            return false;
        }
    }
    path = argument + (argument.back() == '\\' ? "LASTTIME.TXT" : "\\LASTTIME.TXT");
    action = path.size() > 79 ? CommandAction::PathTooLong
             : cut            ? CommandAction::PathMayBeCut
                              : CommandAction::UseTarget;
    return true;
}

// The rules read once more, as plainly as possible: the arguments are the non-empty pieces as
// they stand, or the words of the whole tail split at codes 0-32 (a NUL between pieces too).
// Where the tail may have been cut, the argument that ends where the tail ends is unsure.
CommandAction Expected(const std::vector<std::string>& pieces, bool split, bool mayBeCut,
                       bool longOptions, std::string& path) {
    std::vector<std::string> arguments;
    bool lastAtEnd = false; // the last argument ends where the tail ends
    if (split) {
        for (const std::string& piece : pieces) {
            if (!piece.empty()) {
                arguments.push_back(piece);
            }
        }
        lastAtEnd = !pieces.back().empty();
    } else {
        std::string word;
        std::string whole;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            whole += pieces[i] + (i + 1 < pieces.size() ? std::string(1, '\0') : "");
        }
        for (const char c : whole + '\0') {
            if (!Separates(c)) {
                word += c;
            } else if (!word.empty()) {
                arguments.push_back(word);
                word.clear();
            }
        }
        lastAtEnd = !whole.empty() && !Separates(whole.back());
    }
    CommandAction action = CommandAction::UseTarget;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const bool cut = mayBeCut && lastAtEnd && i + 1 == arguments.size();
        if (Settles(arguments[i], cut, longOptions, action, path)) {
            return action;
        }
    }
    // Nothing decided a tail that may have been cut: what it lost may have named the directory.
    path = "LASTTIME.TXT";
    return mayBeCut ? CommandAction::PathMayBeCut : CommandAction::UseTarget;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 300) {
        return 0;
    }
    // The first byte chooses the shape: argv as a shell split it, or one raw line, or the
    // Windows command line, split by its host; whether the host may have cut it; and whether it
    // takes long options. The rest is the tail in pieces, separated by NUL as argv's elements
    // are, or the Windows line's UTF-16 units.
    const bool windows = (data[0] & 0x80u) != 0;
    const bool split = windows || (data[0] & 1u) != 0;
    const bool mayBeCut = (data[0] & 2u) != 0;
    const bool longOptions = !windows && (data[0] & 4u) != 0;
    const std::string tail(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string> pieces;
    if (windows) {
        pieces = WindowsPieces(tail);
    }
    for (std::size_t start = 0; !windows;) {
        const std::size_t end = tail.find('\0', start);
        pieces.push_back(tail.substr(start, end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    std::vector<const char*> pointers;
    for (const std::string& piece : pieces) {
        pointers.push_back(piece.c_str());
    }

    const CommandOutcome outcome = DecideCommandLine({pointers, split, mayBeCut, longOptions});
    std::string expectedPath;
    const CommandAction expected = Expected(pieces, split, mayBeCut, longOptions, expectedPath);
    Check(outcome.action == expected);
    if (outcome.action == CommandAction::ShowHelp || outcome.action == CommandAction::PrintHelp ||
        outcome.action == CommandAction::PrintVersion) {
        return 0;
    }
    const std::string path = std::string(outcome.path) + std::string(outcome.pathEnd);
    Check(path == expectedPath);
    Check(std::string_view(path).ends_with("LASTTIME.TXT"));
    Check((outcome.action == CommandAction::PathTooLong) == (path.size() > 79));
    return 0;
}
