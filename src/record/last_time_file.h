// LASTTIME.TXT: "Last successful transfer with hub : " + the timestamp, CR LF, then an empty
// line; 64 bytes in all.
#pragma once

#include <string_view>

extern const std::string_view RecordPrefix;

// Returns only when the file was written, committed and closed; otherwise reports the failure
// and ends the run with status 1.
void WriteLastTimeFile(std::string_view path);

// "Unable to write " + path + "!" in blinking light red, the bell and an empty line, then status 1.
// A path too long to be built comes in two parts, path and pathEnd, and is shown whole.
[[noreturn]] void ReportWriteFailure(std::string_view path, std::string_view pathEnd = {});
