// What lives for the whole run, and its end.
#pragma once

#include "base/text.h"
#include "console/attribute.h"

#include <cstddef>

// The longest path the record can have: an argument and "\LASTTIME.TXT" together.
inline constexpr std::size_t PathLimit = 79;

// Where the record goes: "LASTTIME.TXT" until the command line names a directory.
extern FixedText<PathLimit> TargetPath;

// The attribute in force before the banner; the success and failure endings put it back.
extern TextAttribute SavedAttribute;

// Ends the process at once with status 0 (written), 1 (not written) or 2 (help shown).
[[noreturn]] void EndRun(int status);
