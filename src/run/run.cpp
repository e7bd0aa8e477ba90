#include "run/run.h"

#include "console/console.h"
#include "host/host.h"
#include "record/last_time_file.h"
#include "run/command_line.h"
#include "run/messages.h"
#include "run/state.h"

void RunSequence() {
    const CommandOutcome command = DecideCommandLine(HostCommandTail());
    // The version goes to standard output alone: it is answered before the console starts,
    // so no banner shows. Every other ending follows the banner.
    if (command.action == CommandAction::ShowVersion) {
        ShowVersion();
    }
    ConsoleStart();
    ShowBanner();
    ReadCommandLine(command);
    if (!WriteLastTimeFile(TargetPath.chars)) {
        ReportWriteFailure(TargetPath.View());
    }
    ShowSuccess();
    EndRun(0);
}
