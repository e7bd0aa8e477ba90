#include "run/run.h"

#include "console/console.h"
#include "record/last_time_file.h"
#include "run/command_line.h"
#include "run/messages.h"
#include "run/state.h"

void RunSequence() {
    ConsoleStart();
    ShowBanner();
    ReadCommandLine();
    if (!WriteLastTimeFile(TargetPath.chars)) {
        ReportWriteFailure(TargetPath.View());
    }
    ShowSuccess();
    EndRun(0);
}
