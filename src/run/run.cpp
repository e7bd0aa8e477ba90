/*
 * Takes the run's steps in order; ReportWriteFailure does not return, so a failed write never
 * reaches ShowSuccess.
 */
#include "run/run.h"

#include "host/host.h"
#include "record/last_time_file.h"
#include "run/command_line.h"
#include "run/messages.h"
#include "run/state.h"

void RunSequence() {
    ReadCommandLine(DecideCommandLine(HostCommandTail()));
    if (!WriteLastTimeFile(TargetPath.chars)) {
        ReportWriteFailure(TargetPath.View());
    }
    ShowSuccess();
    EndRun(0);
}
