// From any command tail, the outcome is the help screen, a whole path of at most 79 characters
// that ends in LASTTIME.TXT, or a whole path too long to hold; it agrees with a plain reading
// of the rules.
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

// The rules read once more, as plainly as possible.
CommandAction Expected(const std::string& tail, std::string& path) {
    std::size_t i = 0;
    for (;;) {
        while (i < tail.size() && Separates(tail[i])) {
            ++i;
        }
        if (i == tail.size()) {
            path = "LASTTIME.TXT";
            return CommandAction::UseTarget;
        }
        std::string argument;
        while (i < tail.size() && !Separates(tail[i])) {
            argument += tail[i++];
        }
        if (argument.size() == 2 && (argument[0] == '-' || argument[0] == '/')) {
            if (argument[1] == 'h' || argument[1] == 'H' || argument[1] == '?') {
                return CommandAction::ShowHelp;
            }
            continue;
        }
        path = argument + (argument.back() == '\\' ? "LASTTIME.TXT" : "\\LASTTIME.TXT");
        return path.size() <= 79 ? CommandAction::UseTarget : CommandAction::PathTooLong;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 300) {
        return 0;
    }
    // The tail in pieces, as a host hands it over: a NUL separates like any code up to 32.
    const std::string tail(reinterpret_cast<const char*>(data), size);
    std::vector<const char*> pieces;
    for (std::size_t start = 0; start <= tail.size(); start = tail.find('\0', start) + 1) {
        pieces.push_back(tail.c_str() + start);
        if (tail.find('\0', start) == std::string::npos) {
            break;
        }
    }

    const CommandOutcome outcome = DecideCommandLine(HostTail{pieces, false});
    std::string expectedPath;
    const CommandAction expected = Expected(tail, expectedPath);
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
