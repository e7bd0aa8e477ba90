#include "record/last_time_file.h"

#include "base/text.h"
#include "host/host.h"
#include "record/timestamp.h"

namespace {

constexpr std::string_view LineEnd = "\r\n";
static_assert(RecordPrefix.size() + TimestampLength + 2 * LineEnd.size() == RecordSize);

// The record file as the writer sees it: the first failure stays pending and later operations
// do nothing; the text is held until the close, which sends it in one write so that concurrent
// runs never interleave their records.
struct RecordFile {
    HostFile handle = -1;
    bool opened = false;
    bool failed = false;
    Text pending;
};

void CreateRecord(RecordFile& file, std::string_view path) {
    file.opened = HostCreateFile(path, &file.handle);
    file.failed = !file.opened;
}

void PutRecord(RecordFile& file, std::string_view text) {
    if (!file.failed) {
        Append(file.pending, text);
    }
}

// Writes what is held, cuts off what an older record left after it, commits and closes.
void CloseRecord(RecordFile& file) {
    if (!file.failed) {
        file.failed = !HostWriteFile(file.handle, file.pending.chars, file.pending.length) ||
                      !HostCutFile(file.handle, file.pending.length);
    }
    if (file.opened) {
        const bool closed = HostCloseFile(file.handle);
        file.failed = file.failed || !closed;
    }
}

} // namespace

bool WriteLastTimeFile(std::string_view path) {
    const Text timestamp = FormatTimestamp();
    if (timestamp.length == 0) {
        return false; // before the file is touched: an existing record stays whole
    }
    RecordFile file;
    CreateRecord(file, path);
    Text line;
    Append(line, RecordPrefix);
    Append(line, timestamp.View());
    PutRecord(file, line.View());
    PutRecord(file, LineEnd);
    PutRecord(file, LineEnd);
    CloseRecord(file);
    return !file.failed;
}
