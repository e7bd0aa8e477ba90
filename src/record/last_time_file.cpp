#include "record/last_time_file.h"

#include "console/console.h"
#include "console/text.h"
#include "host/host.h"
#include "record/timestamp.h"
#include "run/run.h"

const std::string_view RecordPrefix = "Last successful transfer with hub : ";

namespace {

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

void WriteRecord(RecordFile& file, std::string_view text) {
    if (!file.failed) {
        Append(file.pending, text);
    }
}

void CloseRecord(RecordFile& file) {
    if (!file.failed) {
        file.failed = !HostWriteFile(file.handle, file.pending.chars, file.pending.length);
    }
    if (file.opened) {
        const bool closed = HostCloseFile(file.handle);
        file.failed = file.failed || !closed;
    }
}

} // namespace

void WriteLastTimeFile(std::string_view path) {
    RecordFile file;
    CreateRecord(file, path);
    Text line;
    Append(line, RecordPrefix);
    Append(line, FormatTimestamp().View());
    WriteRecord(file, line.View());
    WriteRecord(file, "\r\n");
    WriteRecord(file, "\r\n");
    CloseRecord(file);
    if (file.failed) {
        ReportWriteFailure(path);
    }
}

void ReportWriteFailure(std::string_view path, std::string_view pathEnd) {
    SetColor(140);
    WriteText("Unable to write ");
    WriteText(path);
    WriteText(pathEnd);
    WriteLine("!");
    CurrentAttribute = SavedAttribute;
    WriteLine("\a");
    EndRun(1);
}
