#include "record/last_time_file.h"

#include "base/text.h"
#include "host/host.h"
#include "record/timestamp.h"

namespace {

constexpr std::string_view LineEnd = "\r\n";
static_assert(RecordPrefix.size() + TimestampLength + 2 * LineEnd.size() == RecordSize);
static_assert(RecordSize <= TextCapacity, "the record is built in one Text");

} // namespace

bool WriteLastTimeFile(const char* path) {
    const Text timestamp = FormatTimestamp();
    if (timestamp.length == 0) {
        return false; // before the file is touched: an existing record stays whole
    }
    // The whole record goes out in one write, so that concurrent runs never interleave theirs.
    Text record;
    Append(record, RecordPrefix);
    Append(record, timestamp.View());
    Append(record, LineEnd);
    Append(record, LineEnd);

    HostFile file;
    if (!HostCreateFile(path, &file)) {
        return false;
    }
    // The first failure stands: the cut is not tried after a failed write, but the file is
    // closed whatever happened before.
    const bool written = HostWriteFile(file, record.chars, record.length) &&
                         HostCutFile(file, record.length); // what an older record left after it
    const bool closed = HostCloseFile(file);
    return written && closed;
}
