/*
 * Stands in for the Win32 file calls with one file in memory, whose facts and failing step the
 * test sets beforehand. Calls on a known handle go through Succeeds, which records them here and
 * in the console's steps, so file and console calls share one order and one count towards Ctrl-C.
 */
#include "fake_file.h"

#include "fake_console.h"
#include "host/windows/file.h"

namespace {

int First = 0;    // what the open gives
int Reopened = 0; // what the reopen gives

// Records the call before deciding its outcome, so a failing step still shows in the log. Open and
// reopen have no handle yet and take the default, which leaves them unmarked.
bool Succeeds(FileStep step, const std::string& call, WinFile file = &First) {
    File().calls += call + (file == &Reopened ? " #2\n" : "\n");
    Step(call + (file == &Reopened ? " #2" : ""));
    return File().failing != step;
}

// A handle that neither call gave, null included, fails without being recorded.
bool Known(WinFile file) {
    return file == &First || file == &Reopened;
}

} // namespace

FakeFile& File() {
    static FakeFile file;
    return file;
}

WinFile WinOpenFile(const char* name) {
    return Succeeds(FileStep::Open, std::string("open ") + name) ? &First : nullptr;
}

WinFile WinReopenFile(const char* name) {
    return Succeeds(FileStep::Reopen, std::string("reopen ") + name) ? &Reopened : nullptr;
}

bool WinInspectFile(WinFile file, WinFileFacts* facts) {
    const FileStep step = file == &Reopened ? FileStep::InspectReopened : FileStep::Inspect;
    if (!Known(file) || !Succeeds(step, "inspect", file)) {
        return false;
    }
    // Another file is the same volume with index 43 instead of 42.
    const bool other = file == &Reopened && !File().reopenedIsSame;
    *facts = {.reparsePoint = File().tag != 0,
              .links = File().links,
              .volume = 0x1234ABCD,
              .index = other ? 43u : 42u,
              .size = File().size};
    return true;
}

bool WinReparseTag(WinFile file, std::uint32_t* tag) {
    if (!Known(file) || !Succeeds(FileStep::Tag, "tag", file)) {
        return false;
    }
    *tag = File().tag;
    return true;
}

bool WinWriteFile(WinFile file, const char* bytes, std::size_t size, std::size_t* written) {
    if (!Known(file) || !Succeeds(FileStep::Write, "write " + std::to_string(size), file)) {
        *written = 0;
        return false;
    }
    // A short write: the call succeeds and says it stored one byte less.
    *written = File().failing == FileStep::ShortWrite && size > 0 ? size - 1 : size;
    // Keeps only what was reported as written: ten bytes under ShortWrite leave nine.
    File().stored.append(bytes, *written);
    return true;
}

bool WinSetEndOfFile(WinFile file) {
    return Known(file) && Succeeds(FileStep::Cut, "cut", file);
}

bool WinFlushFile(WinFile file) {
    return Known(file) && Succeeds(FileStep::Flush, "flush", file);
}

bool WinCloseFile(WinFile file) {
    return Known(file) && Succeeds(FileStep::Close, "close", file);
}
