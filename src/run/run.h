// The run: its state, its fixed order of steps, the banner and its three endings.
#pragma once

#include "base/text.h"
#include "console/console.h"
#include "host/host.h"

#include <string_view>

// Where the record goes, at most 79 characters: "LASTTIME.TXT" until the command line names a
// directory.
extern FixedText<HostPathLimit> TargetPath;

// The attribute in force before the banner; the success and failure endings put it back.
extern TextAttribute SavedAttribute;

// Console, banner, command line, record, success; ends the process.
[[noreturn]] void RunSequence();

// The two banner lines, sent at once so that they show while the rest of the run waits.
void ShowBanner();

void ShowSuccess();

// "Unable to write " + path + "!" in blinking light red, the bell and an empty line, then
// status 1. A path too long to be built comes in two parts, path and pathEnd, and is shown whole.
[[noreturn]] void ReportWriteFailure(std::string_view path, std::string_view pathEnd = {});

// Ends the process at once with status 0 (written), 1 (not written) or 2 (help shown).
[[noreturn]] void EndRun(int status);
