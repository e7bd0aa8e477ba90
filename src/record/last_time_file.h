// LASTTIME.TXT: "Last successful transfer with hub : " + the timestamp, CR LF, then an empty
// line; 64 bytes in all.
#pragma once

#include <cstddef>
#include <string_view>

inline constexpr std::string_view RecordPrefix = "Last successful transfer with hub : ";
inline constexpr std::size_t RecordSize = 64;

// True only when the record was written at `path` (NUL-terminated), committed and closed. The
// clock is read first: a reading that cannot be shown leaves the file untouched. An existing
// file is written over from its start and then cut to the record's size, so a reader finds the
// old record or the new one, never an empty file.
bool WriteLastTimeFile(const char* path);
