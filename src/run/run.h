// The run: its state, its fixed order of steps and its endings.
#pragma once

#include "console/console.h"
#include "console/text.h"

// Where the record goes: "LASTTIME.TXT" until the command line names a directory.
extern FixedText<79> TargetPath;

// The attribute in force before the banner; the success and failure endings put it back.
extern TextAttribute SavedAttribute;

// Console, banner, command line, record, success; ends the process.
[[noreturn]] void RunSequence();

void ShowBanner();
void ShowSuccess();

// Ends the process at once with status 0 (written), 1 (not written) or 2 (help shown).
[[noreturn]] void EndRun(int status);
