// From any command tail, of either shape, the outcome is the help screen, a whole path of at most
// 79 characters that ends in LASTTIME.TXT, or a whole path too long to hold; it agrees with a plain
// reading of the rules.
#include "run/command_line.h"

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

// One argument read by the rules: true when it settles the outcome.
bool Settles(const std::string& argument, CommandAction& action, std::string& path) {
    if (argument.size() == 2 && (argument[0] == '-' || argument[0] == '/')) {
        if (argument[1] == 'h' || argument[1] == 'H' || argument[1] == '?') {
            action = CommandAction::ShowHelp;
            return true;
        }
        return false;
    }
    path = argument + (argument.back() == '\\' ? "LASTTIME.TXT" : "\\LASTTIME.TXT");
    action = path.size() <= 79 ? CommandAction::UseTarget : CommandAction::PathTooLong;
    return true;
}

// The rules read once more, as plainly as possible: the arguments are the non-empty pieces as
// they stand, or the words of the whole tail split at codes 0-32 (a NUL between pieces too).
CommandAction Expected(const std::vector<std::string>& pieces, bool split, std::string& path) {
    std::vector<std::string> arguments;
    if (split) {
        for (const std::string& piece : pieces) {
            if (!piece.empty()) {
                arguments.push_back(piece);
            }
        }
    } else {
        std::string word;
        for (const std::string& piece : pieces) {
            for (const char c : piece + '\0') {
                if (!Separates(c)) {
                    word += c;
                } else if (!word.empty()) {
                    arguments.push_back(word);
                    word.clear();
                }
            }
        }
    }
    CommandAction action = CommandAction::UseTarget;
    for (const std::string& argument : arguments) {
        if (Settles(argument, action, path)) {
            return action;
        }
    }
    path = "LASTTIME.TXT";
    return CommandAction::UseTarget;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 300) {
        return 0;
    }
    // The first byte chooses the shape: argv as a shell split it, or one raw line. The rest is
    // the tail in pieces, separated by NUL as argv's elements are.
    const bool split = (data[0] & 1u) != 0;
    const std::string tail(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string> pieces;
    for (std::size_t start = 0;;) {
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

    const CommandOutcome outcome = DecideCommandLine({pointers, split});
    std::string expectedPath;
    const CommandAction expected = Expected(pieces, split, expectedPath);
    Check(outcome.action == expected);
    if (outcome.action == CommandAction::ShowHelp) {
        return 0;
    }
    const std::string path = std::string(outcome.path) + std::string(outcome.pathEnd);
    Check(path == expectedPath);
    Check(std::string_view(path).ends_with("LASTTIME.TXT"));
    Check((outcome.action == CommandAction::UseTarget) == (path.size() <= 79));
    return 0;
}
