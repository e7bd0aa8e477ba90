#include "run/run.h"

#include "host/host.h"
#include "record/last_time_file.h"
#include "run/command_line.h"

// constinit: no constructor to run before the entry point, on a host that has no C++ start-up.
constinit FixedText<HostPathLimit> TargetPath{};
constinit TextAttribute SavedAttribute = 0x07;

void EndRun(int status) {
    ConsoleEnd();
    HostEndProcess(status);
}

void RunSequence() {
    ConsoleStart();
    ShowBanner();
    ReadCommandLine();
    if (!WriteLastTimeFile(TargetPath.View())) {
        ReportWriteFailure(TargetPath.View());
    }
    ShowSuccess();
    EndRun(0);
}
