#include "fake_file.h"

#include "host/windows/file.h"

namespace {

int Handle = 0;

bool Succeeds(FileStep step, const std::string& call) {
    File().calls += call + "\n";
    return File().failing != step;
}

} // namespace

FakeFile& File() {
    static FakeFile file;
    return file;
}

WinFile WinOpenFile(const char* name) {
    return Succeeds(FileStep::Open, std::string("open ") + name) ? &Handle : nullptr;
}

bool WinInspectFile(WinFile file, bool* reparsePoint, std::uint64_t* size) {
    if (file != &Handle || !Succeeds(FileStep::Inspect, "inspect")) {
        return false;
    }
    *reparsePoint = File().failing == FileStep::ReparsePoint;
    *size = File().size;
    return true;
}

bool WinWriteFile(WinFile file, const char* bytes, std::size_t size, std::size_t* written) {
    if (file != &Handle || !Succeeds(FileStep::Write, "write " + std::to_string(size))) {
        *written = 0;
        return false;
    }
    // A short write: the call succeeds and says it stored one byte less.
    *written = File().failing == FileStep::ShortWrite && size > 0 ? size - 1 : size;
    File().stored.append(bytes, *written);
    return true;
}

bool WinSetEndOfFile(WinFile file) {
    return file == &Handle && Succeeds(FileStep::Cut, "cut");
}

bool WinFlushFile(WinFile file) {
    return file == &Handle && Succeeds(FileStep::Flush, "flush");
}

bool WinCloseFile(WinFile file) {
    return file == &Handle && Succeeds(FileStep::Close, "close");
}
