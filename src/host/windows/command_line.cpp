#include "host/windows/command_line.h"

#include "host/windows/unicode.h"

namespace {

constexpr std::u16string_view Executable = u".exe";

bool IsBlank(char16_t unit) {
    return unit == u' ' || unit == u'\t';
}

// What ends one part of a path, a drive's colon included.
bool EndsPart(char16_t unit) {
    return unit == u'\\' || unit == u'/' || unit == u':';
}

// The last part of the program's name read so far, its quotes left out, to be compared with the
// program's own file name, which is never longer than this.
char16_t NamePart[CommandLineUnits];

void PutBackslashes(Utf8Out& out, std::size_t count) {
    for (; count > 0; --count) {
        PutUnit(out, u'\\');
    }
}

} // namespace

std::size_t ProgramNameEnd(std::u16string_view line, std::u16string_view module, SameName same) {
    const std::size_t folder = module.find_last_of(u"\\/:");
    const std::u16string_view file =
        folder == std::u16string_view::npos ? module : Slice(module, folder + 1);
    const bool executable =
        file.size() > Executable.size() && same(Slice(file, file.size() - 4), Executable);
    const std::u16string_view stem = executable ? Slice(file, 0, file.size() - 4) : file;
    std::size_t partLength = 0;
    bool partFits = true;
    const auto atFileName = [&] {
        const std::u16string_view part{NamePart, partFits ? partLength : 0};
        return !part.empty() && (same(part, file) || same(part, stem));
    };
    // The last "/" after the file name: so a path to the program through a folder of the same
    // name still reaches it.
    std::size_t slash = std::u16string_view::npos;
    bool quoted = false;
    std::size_t at = 0;
    for (; at < line.size(); ++at) {
        const char16_t unit = line[at];
        if (unit == u'"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && IsBlank(unit)) {
            break;
        }
        if (!quoted && unit == u'/' && atFileName()) {
            slash = at;
        }
        if (EndsPart(unit)) {
            partLength = 0;
            partFits = true;
        } else if (partLength < CommandLineUnits) {
            NamePart[partLength++] = unit;
        } else {
            partFits = false;
        }
    }
    return atFileName() || slash == std::u16string_view::npos ? at : slash;
}

void SplitArguments(std::u16string_view tail, WinArguments* arguments) {
    tail = Slice(tail, 0, CommandLineUnits);
    Utf8Out out{arguments->bytes};
    arguments->count = 0;
    std::size_t at = 0;
    for (;;) {
        while (at < tail.size() && IsBlank(tail[at])) {
            ++at;
        }
        if (at == tail.size() || arguments->count == MostArguments) {
            return;
        }
        arguments->pieces[arguments->count++] = out.bytes + out.size;
        bool quoted = false;
        while (at < tail.size()) {
            std::size_t backslashes = 0;
            while (at < tail.size() && tail[at] == u'\\') {
                ++backslashes;
                ++at;
            }
            if (at < tail.size() && tail[at] == u'"') {
                // Three backslashes and a quote give 3 / 2 = 1 backslash, and the odd one makes
                // the quote literal.
                PutBackslashes(out, backslashes / 2);
                if (backslashes % 2 == 1) {
                    PutUnit(out, u'"');
                } else if (quoted && at + 1 < tail.size() && tail[at + 1] == u'"') {
                    PutUnit(out, u'"'); // "" inside quotes, which go on
                    ++at;
                } else {
                    quoted = !quoted;
                }
                ++at;
                continue;
            }
            // Put out before the end is tested, so backslashes that close an argument are kept.
            PutBackslashes(out, backslashes);
            if (at == tail.size() || (!quoted && IsBlank(tail[at]))) {
                break;
            }
            PutUnit(out, tail[at]);
            ++at;
        }
        // A high surrogate still waiting must go out before the NUL, not after it.
        EndUnits(out);
        out.bytes[out.size++] = '\0';
    }
}
