// What the Windows host makes of a reparse point named as the record, by its tag alone.
#pragma once

#include <cstdint>

// True where the tag marks a name surrogate, a reparse point that stands for another name (a
// symbolic link, a junction, a mount point): the record is refused. Any other reparse point (a
// file of a synced cloud folder, a deduplicated one) holds the record's own data.
bool ReparsePointIsALink(std::uint32_t tag);
