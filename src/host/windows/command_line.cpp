/*
 * Finds where the program's name ends in a UTF-16 command line, then cuts the rest into UTF-8
 * arguments. ProgramNameEnd only measures; its caller hands what follows to SplitArguments. One
 * Utf8Out runs through the whole split, so the arguments lie back to back in the caller's
 * WinArguments and each piece points into its bytes.
 */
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

// True when `name` ends in `file` as a whole last part of a path.
bool EndsIn(std::u16string_view name, std::u16string_view file, SameName same) {
    // An empty file name would match the end of any name. The unit before a match must end a part,
    // so `xdovrin` is not `dovrin`.
    if (file.empty() || name.size() < file.size()) {
        return false;
    }
    const std::size_t start = name.size() - file.size();
    return (start == 0 || EndsPart(name[start - 1])) && same(Slice(name, start), file);
}

void PutBackslashes(Utf8Out& out, std::size_t count) {
    for (; count > 0; --count) {
        PutUnit(out, u'\\');
    }
}

} // namespace

std::size_t ProgramNameEnd(std::u16string_view line, std::u16string_view module, SameName same) {
    if (!line.empty() && line[0] == u'"') {
        const std::size_t close = line.find(u'"', 1);
        // An unclosed quote takes the whole line as the name, which leaves no arguments.
        return close == std::u16string_view::npos ? line.size() : close + 1;
    }
    std::size_t end = 0;
    while (end < line.size() && !IsBlank(line[end])) {
        ++end;
    }
    const std::u16string_view name = Slice(line, 0, end);
    const std::size_t folder = module.find_last_of(u"\\/:");
    const std::u16string_view file =
        folder == std::u16string_view::npos ? module : Slice(module, folder + 1);
    // The size must exceed the extension's, so a file called just `.exe` keeps its name and the
    // stem is not left empty.
    const bool executable =
        file.size() > Executable.size() && same(Slice(file, file.size() - 4), Executable);
    const std::u16string_view stem = executable ? Slice(file, 0, file.size() - 4) : file;
    if (EndsIn(name, file, same) || EndsIn(name, stem, same)) {
        return end;
    }
    // The last "/" after the file name: so a path to the program through a folder of the same
    // name still reaches it.
    for (std::size_t slash = name.size(); slash-- > 0;) {
        // For `dovrin/?` the slash at 6 has `dovrin` before it, so 6 is returned and `/?` starts
        // the arguments.
        const std::u16string_view before = Slice(name, 0, slash);
        if (name[slash] == u'/' && (EndsIn(before, file, same) || EndsIn(before, stem, same))) {
            return slash;
        }
    }
    return end;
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
